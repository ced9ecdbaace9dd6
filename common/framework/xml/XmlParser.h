#pragma once

#include "common/framework/xml/AbstractXmlElement.h"

#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>

#include <string>

class XMLElementList;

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
    // ResponseParseFailure; XMLParserError with the library's code for a
    // text that cannot be parsed (logged with its secrets masked);
    // XMLSchemaError when bIsQuenlorRoot and a loaded schema finds the
    // document invalid. Otherwise only std::bad_alloc. The exception's text
    // and the log give the error's number, line and column, never the
    // library's message, which may quote the text (XmlGetLastError).
    void startParsing(const std::string& XmlString, bool bIsQuenlorRoot) const;

    // New cursors, owned by the caller: on the root element, and on the
    // root's first child node of any kind. On no node without a document.
    AbstractXmlElement* getRootElement() const;
    AbstractXmlElement* getFirstChildElement() const;

    // XPath 1.0 queries on the held document. Relative expressions start at
    // the context's current node: the root element after startParsing, and
    // wherever gotoNode moved it since. An expression that cannot be
    // evaluated (a syntax error, or no document) is logged ("Cannot evaluate
    // XPath:", the error's description, a line feed and the expression) and
    // thrown as QuenlorException(XMLParserError, code, description). Cursors
    // handed out live no longer than the document; namespace nodes, which
    // the library copies into each result, are never selected.

    // Moves the current node to the first node the expression selects;
    // ResponseElementMissing when it selects none. Needs a document.
    void gotoNode(const std::string& strXPath);
    // Moves the current node to the cursor's node; a cursor on no node or
    // on another document's node changes nothing. Needs a document.
    void gotoNode(AbstractXmlElement* pNode);
    // The text of the first text node below the selected nodes (in document
    // order), without white space at both ends when bCollapseWhitespace;
    // ResponseElementMissing when no text node is selected.
    std::string getNodeText(const std::string& strXPath, bool bCollapseWhitespace) const;
    // As getNodeText, but strDefault for an empty text, no text node or an
    // expression that cannot be evaluated (not logged).
    std::string getOptionalNodeText(const std::string& strXPath, const std::string& strDefault,
                                    bool bCollapseWhitespace) const;
    // Appends a new cursor on each selected node, in the result's order.
    void getNodeList(const std::string& strXPath, XMLElementList& lstNodes) const;
    // A new cursor on the first selected node, owned by the caller; null
    // when none is selected.
    AbstractXmlElement* getNode(const std::string& strXPath) const;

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
    // The XPath string value of pObj, trimmed when bCollapseWhitespace.
    // XMLParserError (logged) when the library cannot make it.
    std::string getNodeText(xmlXPathObject* pObj, bool bCollapseWhitespace) const;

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
    // The result of the expression on the context, or null when it cannot be
    // evaluated (the library's last error then says why).
    xmlXPathObject* evaluate(const std::string& expression) const;
    // Logs the three records of an evaluation failure and throws it.
    [[noreturn]] static void failXPath(const std::string& strXPath);

    static ParserInit s_ParserInit;
};
