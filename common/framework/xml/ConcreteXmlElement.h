#pragma once

#include "common/framework/xml/AbstractXmlElement.h"

#include <libxml/tree.h>

#include <memory>

// The cursor over libxml2's tree. It owns no node, and no document that a
// parser holds: such a cursor may be used only while the parser keeps the
// document. A document that XmlResponseWriter made lives as long as the
// last cursor on it. Made by the parser, the
// writer and its own getChild and createChild, which set the fields directly.
class ConcreteXmlElement : public AbstractXmlElement
{
    friend class XmlParser;
    friend class XmlResponseWriter;

public:
    // A cursor on no node.
    ConcreteXmlElement();

    bool hasNext() const override;
    void next() override;
    bool equals(Iterator* pIterator) const override;

    std::string getName() const override;
    std::string getValue(bool bCollapseWhitespace) const override;
    std::string getProperty(const std::string& property) const override;
    AbstractXmlElement* getChild() override;
    // False on a cursor that stands on no node.
    bool isNamed(const char* szName) const override;
    AbstractXmlElement* createChild(const std::string& name) override;
    // Leaves an entity reference unchanged.
    void setValue(const std::string& value, bool bEncodeEntities) override;
    void setProperty(const std::string& property, const std::string& value) override;
    bool isValid() const override;

protected:
    // Throws QuenlorException(ResponseElementMissing) when !isValid().
    void CheckValid() const;

    xmlDoc* xmlDocument;
    xmlNode* currentNode;

private:
    // A share in a document that no parser owns (the writer's): the last
    // cursor on it frees it. Cursors that getChild and createChild make take
    // a share too. Empty for a parser's documents.
    std::shared_ptr<xmlDoc> m_sharedDocument;
};
