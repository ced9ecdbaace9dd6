#include "common/framework/xml/XmlParser.h"

#include "common/QuenlorException.h"
#include "common/framework/HTTP/HTTPInterface.h"
#include "common/framework/logger/Logger.h"
#include "common/framework/xml/ConcreteXmlElement.h"
#include "common/framework/xml/XMLElementList.h"
#include "common/framework/xml/XmlGetLastError.h"
#include "common/framework/xml/XmlHandles.h"
#include "common/framework/xml/XmlString.h"
#include "common/kpAssert.h"

#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlversion.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// Built in this order before main: the template first, then the library.
std::string XmlParser::s_strSchemaPath = "/home/%s/stowkeep.xsd";
XmlParser::ParserInit XmlParser::s_ParserInit;

xmlSchemaParserCtxt* XmlParser::s_pSchemaParser = nullptr;
xmlSchema* XmlParser::s_pSchema = nullptr;
const char* const XmlParser::s_szSchemaNamespace = "urn:nestrel:stowkeep";

namespace
{
// Peers' answers: no network, no DTD loaded, no entity substituted,
// and the library's own error printing off, since it echoes the offending
// line (secrets included) on standard error. Errors are still recorded.
const int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// What a server's answer may carry that the log must not show.
const std::vector<std::string>& responseSecretNames()
{
    static const std::vector<std::string> names{"password", "auth"};
    return names;
}

void ignoreErrors(void*, xmlErrorPtr)
{
}

void ignoreMessage(void*, const char*, ...)
{
}

// For one call on this thread, keeps off standard error the library's
// messages that the parse options do not reach (encoding errors quote the
// input's bytes). The errors are still recorded as the thread's last error.
class QuietLibrary
{
public:
    QuietLibrary() : m_handler(xmlGenericError), m_context(xmlGenericErrorContext)
    {
        xmlSetGenericErrorFunc(nullptr, ignoreMessage);
    }
    ~QuietLibrary() { xmlSetGenericErrorFunc(m_context, m_handler); }
    QuietLibrary(const QuietLibrary&) = delete;
    QuietLibrary& operator=(const QuietLibrary&) = delete;

private:
    xmlGenericErrorFunc m_handler;
    void* m_context;
};

// The document, or null when the text is not well-formed. Entity
// declarations are dropped unread, so a reference to one is a parse error:
// nothing a document declares can expand (the billion laughs, the quadratic
// blow-up, an external entity naming a local file).
xmlDoc* parseAnswer(const std::string& text)
{
    if (text.size() > static_cast<std::size_t>(INT_MAX))
        return nullptr;
    const QuietLibrary quiet;
    UniqueXmlParserCtxt ctxt(xmlNewParserCtxt());
    if (!ctxt)
        return nullptr;
    ctxt->sax->entityDecl = nullptr;
    ctxt->sax->unparsedEntityDecl = nullptr;
    return xmlCtxtReadMemory(ctxt.get(), text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                             kParseOptions);
}

// The schema path for the login name, or the empty text when there is none
// fit to name a folder under the template's.
std::string schemaPath(const std::string& pathTemplate, const char* login)
{
    if (login == nullptr)
        return std::string();
    const std::string name(login);
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return std::string();
    std::string path = pathTemplate;
    const std::size_t slot = path.find("%s");
    if (slot != std::string::npos)
        path.replace(slot, 2, name);
    // The path had to fit a buffer of 100 bytes.
    if (path.size() > 99)
        return std::string();
    return path;
}
}

XmlParser::ParserInit::ParserInit() noexcept
{
    xmlInitParser();
    // Nothing this layer loads (a schema and what it imports) goes to the network.
    xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
}

XmlParser::ParserInit::~ParserInit() noexcept
{
    if (s_pSchema != nullptr)
        xmlSchemaFree(s_pSchema);
    if (s_pSchemaParser != nullptr)
        xmlSchemaFreeParserCtxt(s_pSchemaParser);
    s_pSchema = nullptr;
    s_pSchemaParser = nullptr;
    // No xmlCleanupParser(): this runs at exit, while a detached worker may
    // still be parsing, and the library's global state must outlive it.
}

XmlParser::XmlParser() : xmlDocument(nullptr), rootNode(nullptr), m_pXPath(nullptr)
{
}

XmlParser::~XmlParser()
{
    stopParsing();
}

void XmlParser::startParsing(const std::string& XmlString, bool bIsQuenlorRoot) const
{
    xmlCheckVersion(20616);
    if (XmlString.empty())
        throw QuenlorException(bIsQuenlorRoot ? QuenlorException::MalformedXML : QuenlorException::ResponseParseFailure,
                               "");

    // A document left by a failed call would otherwise be lost.
    stopParsing();
    // A report below must name this call's error, not an older one.
    xmlResetLastError();

    xmlDocument = parseAnswer(XmlString);
    if (xmlDocument == nullptr)
        fail("Cannot parse this XML string:", XmlString);

    if (bIsQuenlorRoot && s_pSchema != nullptr)
    {
        xmlNode* root = xmlDocGetRootElement(xmlDocument);
        if (root != nullptr && root->ns == nullptr)
        {
            xmlNs* ns = xmlNewNs(root, reinterpret_cast<const xmlChar*>(s_szSchemaNamespace), nullptr);
            if (ns != nullptr)
                SetNamespace(root, ns);
        }
        UniqueSchemaValidCtxt validator(xmlSchemaNewValidCtxt(s_pSchema));
        if (validator)
        {
            // Recorded as the last error all the same; not echoed.
            xmlSchemaSetValidStructuredErrors(validator.get(), ignoreErrors, nullptr);
            const int result = xmlSchemaValidateDoc(validator.get(), xmlDocument);
            validator.reset();
            if (result < 0)
                fail("Internal error validating XML:", XmlString);
            if (result > 0)
                fail("Cannot validate this XML string:", XmlString, result);
        }
    }

    rootNode = xmlDocGetRootElement(xmlDocument);
    if (rootNode == nullptr)
        fail("Cannot retrieve head element from this XML string:", XmlString);

    m_pXPath = xmlXPathNewContext(xmlDocument);
    if (m_pXPath == nullptr)
        fail("Cannot initialize XPath for this XML string:", XmlString);
    m_pXPath->node = rootNode;
}

AbstractXmlElement* XmlParser::getRootElement() const
{
    auto* element = new ConcreteXmlElement;
    element->xmlDocument = xmlDocument;
    element->currentNode = rootNode;
    return element;
}

AbstractXmlElement* XmlParser::getFirstChildElement() const
{
    auto* element = new ConcreteXmlElement;
    element->xmlDocument = xmlDocument;
    element->currentNode = rootNode != nullptr ? rootNode->children : nullptr;
    return element;
}

void XmlParser::stopParsing() const noexcept
{
    if (m_pXPath != nullptr)
    {
        xmlXPathFreeContext(m_pXPath);
        m_pXPath = nullptr;
    }
    if (xmlDocument != nullptr)
    {
        xmlFreeDoc(xmlDocument);
        xmlDocument = nullptr;
    }
    rootNode = nullptr;
}

void XmlParser::LoadXSDSchema()
{
    if (s_pSchema != nullptr)
        xmlSchemaFree(s_pSchema);
    if (s_pSchemaParser != nullptr)
        xmlSchemaFreeParserCtxt(s_pSchemaParser);
    s_pSchema = nullptr;
    s_pSchemaParser = nullptr;

    // LOGNAME is the user's to set: it names a folder, never a way out of it.
    const std::string path = schemaPath(s_strSchemaPath, std::getenv("LOGNAME"));
    if (path.empty())
        return;
    const QuietLibrary quiet;
    s_pSchemaParser = xmlSchemaNewParserCtxt(path.c_str());
    if (s_pSchemaParser == nullptr)
        return;
    xmlSchemaSetParserStructuredErrors(s_pSchemaParser, ignoreErrors, nullptr);
    s_pSchema = xmlSchemaParse(s_pSchemaParser);
}

void XmlParser::SetNamespace(xmlNode* pNode, xmlNs* pNS)
{
    // Iterative: a wide or deep tree must not exhaust the stack.
    const xmlNode* const top = pNode != nullptr ? pNode->parent : nullptr;
    xmlNode* node = pNode;
    while (node != nullptr)
    {
        if ((node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE) && node->ns == nullptr)
            node->ns = pNS;
        if (node->children != nullptr && node->type != XML_ENTITY_REF_NODE)
        {
            node = node->children;
            continue;
        }
        while (node != nullptr && node->next == nullptr)
        {
            node = node->parent;
            if (node == top)
                return;
        }
        if (node != nullptr)
            node = node->next;
    }
}

void XmlParser::fail(const char* heading, const std::string& text, int schemaResult)
{
    XmlGetLastError error;
    Logger* logger = Logger::getLogger();
    logger->log(heading, true);
    logger->log(error.getDescription(), true);
    if (Logger::LoggingLevel > 0)
        logger->log(HTTPInterface::MaskSecrets(text, responseSecretNames()), true);
    if (schemaResult > 0)
        throw QuenlorException(QuenlorException::XMLSchemaError, schemaResult, error.getDescription());
    throw QuenlorException(QuenlorException::XMLParserError, error.getError(), error.getDescription());
}

namespace
{
// The C locale's white space, as ConcreteXmlElement::getValue trims.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string trimmed(const std::string& text)
{
    std::size_t begin = 0;
    while (begin < text.size() && isBlank(text[begin]))
        ++begin;
    std::size_t end = text.size();
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// A namespace node of a result is the library's copy, freed with the
// result: no cursor or context may keep it.
bool isLastingNode(const xmlNode* node)
{
    return node != nullptr && node->type != XML_NAMESPACE_DECL;
}

bool holdsNodes(const xmlXPathObject* result)
{
    return result != nullptr && result->type == XPATH_NODESET && result->nodesetval != nullptr &&
           result->nodesetval->nodeNr > 0;
}
}

xmlXPathObject* XmlParser::evaluate(const std::string& expression) const
{
    // Without a context the library records "NULL context pointer".
    xmlResetLastError();
    const QuietLibrary quiet;
    xmlNode* const contextNode = m_pXPath != nullptr ? m_pXPath->node : nullptr;
    xmlXPathObject* result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression.c_str()), m_pXPath);
    // Only gotoNode moves the current node.
    if (m_pXPath != nullptr)
        m_pXPath->node = contextNode;
    return result;
}

void XmlParser::failXPath(const std::string& strXPath)
{
    XmlGetLastError error;
    Logger* logger = Logger::getLogger();
    logger->log("Cannot evaluate XPath:", true);
    logger->log(error.getDescription(), true);
    // A predicate may compare with a secret.
    if (Logger::LoggingLevel > 0)
        logger->log("\n" + HTTPInterface::MaskSecrets(strXPath, responseSecretNames()), true);
    throw QuenlorException(QuenlorException::XMLParserError, error.getError(), error.getDescription());
}

std::string XmlParser::getNodeText(xmlXPathObject* pObj, bool bCollapseWhitespace) const
{
    const XmlString text(xmlXPathCastToString(pObj));
    const char* chars = text;
    if (chars == nullptr)
    {
        XmlGetLastError error;
        Logger* logger = Logger::getLogger();
        logger->log("Cannot get text from XPath", true);
        logger->log(error.getDescription(), true);
        throw QuenlorException(QuenlorException::XMLParserError, error.getError(), error.getDescription());
    }
    return bCollapseWhitespace ? trimmed(chars) : std::string(chars);
}

std::string XmlParser::getNodeText(const std::string& strXPath, bool bCollapseWhitespace) const
{
    const UniqueXPathObject result(evaluate(strXPath + "/text()"));
    if (!result)
        failXPath(strXPath);
    if (result->type == XPATH_NODESET && !holdsNodes(result.get()))
        throw QuenlorException(QuenlorException::ResponseElementMissing, "");
    return getNodeText(result.get(), bCollapseWhitespace);
}

std::string XmlParser::getOptionalNodeText(const std::string& strXPath, const std::string& strDefault,
                                           bool bCollapseWhitespace) const
{
    const UniqueXPathObject result(evaluate(strXPath + "/text()"));
    if (!result)
    {
        xmlResetLastError();
        return strDefault;
    }
    const std::string text = getNodeText(result.get(), bCollapseWhitespace);
    return text.empty() ? strDefault : text;
}

void XmlParser::getNodeList(const std::string& strXPath, XMLElementList& lstNodes) const
{
    const UniqueXPathObject result(evaluate(strXPath));
    if (!result)
        failXPath(strXPath);
    if (!holdsNodes(result.get()))
        return;
    const xmlNodeSet* nodes = result->nodesetval;
    for (int i = 0; i < nodes->nodeNr; ++i)
    {
        if (!isLastingNode(nodes->nodeTab[i]))
            continue;
        auto element = std::make_unique<ConcreteXmlElement>();
        element->xmlDocument = xmlDocument;
        element->currentNode = nodes->nodeTab[i];
        lstNodes.push_back(element.get());
        element.release();
    }
}

AbstractXmlElement* XmlParser::getNode(const std::string& strXPath) const
{
    XMLElementList nodes;
    getNodeList(strXPath, nodes);
    if (nodes.empty())
        return nullptr;
    AbstractXmlElement* first = nodes.front();
    nodes.front() = nullptr;
    return first;
}

void XmlParser::gotoNode(const std::string& strXPath)
{
    KP_ASSERT(xmlDocument && m_pXPath);
    const UniqueXPathObject result(evaluate(strXPath));
    if (!result)
        failXPath(strXPath);
    if (holdsNodes(result.get()))
    {
        const xmlNodeSet* nodes = result->nodesetval;
        for (int i = 0; i < nodes->nodeNr; ++i)
        {
            if (isLastingNode(nodes->nodeTab[i]))
            {
                m_pXPath->node = nodes->nodeTab[i];
                return;
            }
        }
    }
    throw QuenlorException(QuenlorException::ResponseElementMissing, "");
}

void XmlParser::gotoNode(AbstractXmlElement* pNode)
{
    KP_ASSERT(xmlDocument && m_pXPath);
    const auto* cursor = dynamic_cast<const ConcreteXmlElement*>(pNode);
    if (cursor == nullptr || cursor->currentNode == nullptr || cursor->currentNode->doc != xmlDocument)
        return;
    m_pXPath->node = cursor->currentNode;
}
