#pragma once

#include "common/framework/xml/AbstractXmlElement.h"

#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>

#include <string>

// Turns an XML text held in memory into one libxml2 document with an XPath
// context on its root element, and hands out cursors on it.
//
// One parser belongs to one thread at a time. Answers come from peers: they
// are parsed without network access, without loading a DTD or an external
// entity, and without the entities a document declares (a reference to one
// is a parse error). Cursors handed out are valid until stopParsing, the
// next startParsing or the parser's destruction.
class XmlParser
{
public:
    XmlParser();
    virtual ~XmlParser();

    XmlParser(const XmlParser&) = delete;
    XmlParser& operator=(const XmlParser&) = delete;

    // Parses the whole text, releasing any document held before. Throws
    // QuenlorException: for an empty text MalformedXML (bIsQuenlorRoot) or
    // ResponseParseFailure; XMLParserError with the library's code and
    // message for a text that cannot be parsed (logged with its secrets
    // masked); XMLSchemaError when bIsQuenlorRoot and a loaded schema finds
    // the document invalid. Otherwise only std::bad_alloc.
    void startParsing(const std::string& XmlString, bool bIsQuenlorRoot) const;

    // New cursors, owned by the caller: on the root element, and on the
    // root's first child node of any kind. On no node without a document.
    AbstractXmlElement* getRootElement() const;
    AbstractXmlElement* getFirstChildElement() const;

    // Initialises libxml2 once, before main. Its destruction at exit frees a
    // loaded schema but leaves the library's global state alone: a detached
    // thread may still be parsing then.
    class ParserInit
    {
    public:
        ParserInit() noexcept;
        ~ParserInit() noexcept;
        ParserInit(const ParserInit&) = delete;
        ParserInit& operator=(const ParserInit&) = delete;
    };

protected:
    // Releases the XPath context and the document. Safe at any time.
    void stopParsing() const noexcept;

    // Loads the schema at s_strSchemaPath, its "%s" replaced by $LOGNAME;
    // replaces (and frees) a schema loaded before. Fails silently, leaving
    // validation off: LOGNAME unset, empty, ".", "..", holding a "/", or a
    // path longer than 99 characters loads nothing. Not while others parse.
    static void LoadXSDSchema();

    // Gives pNS to every element without a namespace among pNode, its
    // following siblings and all their descendants.
    static void SetNamespace(xmlNode* pNode, xmlNs* pNS);

    // The namespace that validation declares on a root element without one.
    static const char* const s_szSchemaNamespace;

    mutable xmlDoc* xmlDocument;
    mutable xmlNode* rootNode;
    mutable xmlXPathContext* m_pXPath;

    static std::string s_strSchemaPath;
    static xmlSchemaParserCtxt* s_pSchemaParser;
    static xmlSchema* s_pSchema;

private:
    // Writes the three failure records and throws with the library's last
    // error: XMLParserError with its code, or XMLSchemaError with
    // schemaResult when that is positive.
    [[noreturn]] static void fail(const char* heading, const std::string& text, int schemaResult = 0);

    static ParserInit s_ParserInit;
};
