#pragma once

#include "common/framework/xml/AbstractXmlElement.h"

#include <libxml/tree.h>

#include <string>

// Builds new XML documents in memory and writes documents as text.
//
// Each createRootElement makes a document of its own, which the writer does
// not keep: the document lives as long as the cursors on it (the one handed
// out and those made from it with getChild and createChild), and goes with
// the last of them. Destroying the writer leaves them usable.
class XmlResponseWriter
{
public:
    XmlResponseWriter();
    virtual ~XmlResponseWriter();

    XmlResponseWriter(const XmlResponseWriter&) = delete;
    XmlResponseWriter& operator=(const XmlResponseWriter&) = delete;

    // A new document (version 1.0, no encoding declared) whose root element
    // is called name, and a new cursor on that element, owned by the caller.
    AbstractXmlElement* createRootElement(const std::string& name);

    // The text of the whole document that element belongs to: the XML
    // declaration, a line feed, the root element unindented, a line feed.
    // "" for a cursor that belongs to no document.
    std::string generateXML(AbstractXmlElement* element);

protected:
    xmlDoc* xmlDocument;
    xmlNode* currentNode;
};
