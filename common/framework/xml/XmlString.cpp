/*
 * Holds one string allocated by libxml2 and frees it with xmlFree, both in the destructor and
 * before operator& hands out the slot for a new out-parameter.
 */
#include "common/framework/xml/XmlString.h"

#include <libxml/globals.h>

XmlString::XmlString(const xmlChar* xml) noexcept : m_szString(const_cast<xmlChar*>(xml))
{
}

XmlString::~XmlString() noexcept
{
    if (m_szString != nullptr)
        xmlFree(m_szString);
}

XmlString::operator const char*() const
{
    return reinterpret_cast<const char*>(m_szString);
}

XmlString::operator const xmlChar*() const
{
    return m_szString;
}

xmlChar** XmlString::operator&()
{
    // The call fills the pointer without freeing what it held.
    if (m_szString != nullptr)
        xmlFree(m_szString);
    // Left null so that a call which writes nothing yields a null string rather than a freed one.
    m_szString = nullptr;
    return &m_szString;
}
