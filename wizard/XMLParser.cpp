/*
 * Reads the login service's and the server's XML answers on top of the shared XmlParser. Each
 * operation parses its text under a Parser guard, checks the answer for an error, then reads
 * attributes of the root or of its "session" child. ErrorCode turns a peer's code text into an int
 * without atoi's undefined overflow.
 */
#include "wizard/XMLParser.h"

#include "common/QuenlorException.h"

#include <libxml/xmlversion.h>

#include <climits>
#include <memory>

namespace
{
using Cursor = std::unique_ptr<AbstractXmlElement>;

bool isCBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

[[noreturn]] void throwPeerError(const std::string& code, const std::string& text)
{
    // The code goes through ErrorCode, so even an out-of-range text gives a defined int.
    throw QuenlorException(QuenlorException::ResponseExceptionError, XMLParser::ErrorCode(code), text.c_str());
}
}

XMLParser::XMLParser() = default;

XMLParser::~XMLParser() = default;

XMLParser::Parser::Parser(const XMLParser* pParser, const std::string& XMLString) : m_pParser(pParser)
{
    m_pParser->startParsing(XMLString);
}

XMLParser::Parser::~Parser()
{
    m_pParser->stopParsing();
}

// atoi itself is undefined past the range of int; a peer's code such as
// "99999999999" must not decide what the wizard shows.
int XMLParser::ErrorCode(const std::string& code)
{
    std::size_t i = 0;
    // As with atoi: leading blanks, one optional sign, then digits; anything after the digits is
    // ignored, so "  -42x" gives -42 and "" gives 0.
    while (i < code.size() && isCBlank(code[i]))
        ++i;
    bool negative = false;
    if (i < code.size() && (code[i] == '+' || code[i] == '-'))
        negative = code[i++] == '-';
    long long value = 0;
    for (; i < code.size() && code[i] >= '0' && code[i] <= '9'; ++i)
    {
        value = value * 10 + (code[i] - '0');
        // Stopping once past INT_MAX+1 keeps the value well inside long long; "99999999999" stops
        // after ten digits at 9999999999 and is clamped to INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1)
            break;
    }
    if (negative)
        return value > static_cast<long long>(INT_MAX) ? INT_MIN : static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

void XMLParser::startParsing(const std::string& XMLString) const
{
    xmlCheckVersion(20616);
    XmlParser::startParsing(XMLString, false);
}

void XMLParser::parseExceptionElement() const
{
    // Two error shapes are read: a "code" attribute on the root, or "error" children each carrying
    // "code" and "msg".
    const Cursor root(getRootElement());
    const std::string code = root->getProperty("code");
    if (!code.empty())
    {
        // Only the exact text "0" means no error; "00" or " 0" throws.
        if (code != "0")
            throwPeerError(code, root->getProperty("description"));
        return;
    }
    // A node of another kind never carries the name "error".
    for (Cursor child(getFirstChildElement()); child->isValid(); child->next())
    {
        if (!child->isNamed("error"))
            continue;
        const std::string childCode = child->getProperty("code");
        // An error child without a code also throws, since its empty code is not "0"; ErrorCode
        // then gives 0.
        if (childCode != "0")
            throwPeerError(childCode, child->getProperty("msg"));
    }
}

std::string XMLParser::rootProperty(const std::string& XMLString, const char* property) const
{
    const Parser guard(this, XMLString);
    parseExceptionElement();
    const Cursor root(getRootElement());
    return root->getProperty(property);
}

void XMLParser::parseGetCSAuthentication(const std::string& XMLString, std::string& auth, std::string& url) const
{
    const Parser guard(this, XMLString);
    parseExceptionElement();
    // The first "session" child is used; any later ones are not read.
    for (Cursor child(getFirstChildElement()); child->isValid(); child->next())
    {
        if (child->isNamed("session"))
        {
            // Both read before either is written: the caller's texts stay
            // whole if reading fails.
            std::string newAuth = child->getProperty("auth");
            std::string newUrl = child->getProperty("url");
            auth.swap(newAuth);
            url.swap(newUrl);
            return;
        }
    }
    // Reached only when no child is named "session"; auth and url stay as they were.
    throw QuenlorException(QuenlorException::CantGetRoot, "");
}

void XMLParser::parseGetCPEAuthentication(const std::string& XMLString, std::string& userURI) const
{
    userURI = rootProperty(XMLString, "userURI");
}

void XMLParser::parseFetchUserURL(const std::string& XMLString, bool& isAdmin) const
{
    // Only the exact text "true" counts; anything else, such as "True" or "1", gives false.
    isAdmin = rootProperty(XMLString, "isAdmin") == "true";
}

void XMLParser::parseFetchStashwellURL(const std::string& XMLString, bool& isEnabled) const
{
    isEnabled = rootProperty(XMLString, "enabled") == "true";
}
