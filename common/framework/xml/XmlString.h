#pragma once

#include <libxml/xmlstring.h>

// Owns one zero-terminated string that libxml2 allocated (or null) and frees
// it with xmlFree. Never copied.
class XmlString
{
public:
    explicit XmlString(const xmlChar* xml = nullptr) noexcept;
    ~XmlString() noexcept;

    XmlString(const XmlString&) = delete;
    XmlString& operator=(const XmlString&) = delete;

    operator const char*() const;
    operator const xmlChar*() const;

    // The held pointer's address, for a library call that hands back a new
    // string through an out-parameter. Frees the string held so far.
    xmlChar** operator&();

private:
    xmlChar* m_szString;
};
