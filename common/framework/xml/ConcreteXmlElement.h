#pragma once

#include "common/framework/xml/AbstractXmlElement.h"

#include <libxml/tree.h>

// The cursor over libxml2's tree. It owns neither the document nor the node:
// it may be used only while its document lives. Made by the parser, the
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
};
