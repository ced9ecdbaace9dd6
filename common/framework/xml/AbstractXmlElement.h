#pragma once

#include "common/framework/xml/Iterator.h"

#include <string>

// A cursor on one node of an XML document: reads, walks and edits it.
// Operations that need a node throw QuenlorException (ResponseElementMissing)
// on a cursor that stands on no node; otherwise only std::bad_alloc leaves
// them. Cursors handed out by an operation belong to the caller.
class AbstractXmlElement : public Iterator
{
public:
    // The node's local name; "text" or "comment" for those kinds; empty for a
    // node without a name.
    virtual std::string getName() const = 0;
    // The node's direct text and CDATA content, trimmed of C-locale white
    // space at both ends when asked.
    virtual std::string getValue(bool bCollapseWhitespace) const = 0;
    // The attribute's value; empty when missing.
    virtual std::string getProperty(const std::string& property) const = 0;
    // A new cursor on the first child node, or on no node.
    virtual AbstractXmlElement* getChild() = 0;
    // Exact, case-sensitive comparison with the node's name.
    virtual bool isNamed(const char* szName) const = 0;
    // Appends an empty element and answers a new cursor on it (on no node
    // when the node cannot hold elements).
    virtual AbstractXmlElement* createChild(const std::string& name) = 0;
    // Replaces the node's content; with bEncodeEntities the value is taken
    // as plain text, without it as XML character content.
    virtual void setValue(const std::string& value, bool bEncodeEntities) = 0;
    virtual void setProperty(const std::string& property, const std::string& value) = 0;
    virtual bool isValid() const = 0;
};
