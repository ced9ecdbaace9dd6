/*
 * Gives kpException a deep-copied message. Each constructor and assignment takes its own heap copy
 * through copyMessage, and the destructor deletes it, so no two objects share a buffer.
 */
#include "common/kpException.h"

#include <cstring>

namespace
{
char* copyMessage(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const std::size_t size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    return copy;
}
}

kpException::kpException(errSource source, int cause, const char* szMessage)
    : m_source(source), m_cause(cause), m_szMessage(copyMessage(szMessage))
{
}

kpException::kpException(const kpException& other)
    : m_source(other.m_source), m_cause(other.m_cause), m_szMessage(copyMessage(other.m_szMessage))
{
}

kpException& kpException::operator=(const kpException& other)
{
    if (this != &other)
    {
        // The copy is made before the old buffer is deleted, so if new throws, this object keeps
        // its previous message.
        char* copy = copyMessage(other.m_szMessage);
        delete[] m_szMessage;
        m_szMessage = copy;
        m_source = other.m_source;
        m_cause = other.m_cause;
    }
    return *this;
}

kpException::~kpException()
{
    delete[] m_szMessage;
}
