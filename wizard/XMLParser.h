#pragma once

#include "common/framework/xml/XmlParser.h"

#include <string>

// Reads the answers of the central login service and of a Nestrel server.
// Every operation first turns an error answer into a QuenlorException
// (ResponseExceptionError with the peer's code and text), then reads its
// answer; it writes its output parameters only when it succeeds. Errors:
// ResponseParseFailure for an empty text, XMLParserError for one that is not
// well-formed or has no root, CantGetRoot for a central login answer without
// a "session" child of the root; otherwise only std::bad_alloc. The object
// holds no document between operations. One thread at a time.
class XMLParser : public XmlParser
{
public:
    XMLParser();
    ~XMLParser() override;

    // The central login answer: the authorisation code and the server's base URL.
    void parseGetCSAuthentication(const std::string& XMLString, std::string& auth, std::string& url) const;
    // The server login answer: the user's URI, relative to the base URL (may be empty).
    void parseGetCPEAuthentication(const std::string& XMLString, std::string& userURI) const;
    // The user record: whether "isAdmin" is exactly "true".
    void parseFetchUserURL(const std::string& XMLString, bool& isAdmin) const;
    // The backup state: whether "enabled" is exactly "true".
    void parseFetchStashwellURL(const std::string& XMLString, bool& isEnabled) const;

    // An error code as the C library's atoi reads it, clamped to the range
    // of int where atoi's result would be undefined.
    static int ErrorCode(const std::string& code);

    // Holds one parsed answer for the length of one operation.
    class Parser
    {
    public:
        Parser(const XMLParser* pParser, const std::string& XMLString);
        ~Parser();
        Parser(const Parser&) = delete;
        Parser& operator=(const Parser&) = delete;

    private:
        const XMLParser* m_pParser;
    };

private:
    void startParsing(const std::string& XMLString) const;
    // Throws the error that the answer carries, if any.
    void parseExceptionElement() const;
    // The root's attribute of an answer free of errors.
    std::string rootProperty(const std::string& XMLString, const char* property) const;
};
