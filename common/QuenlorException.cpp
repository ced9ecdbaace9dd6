/*
 * Each constructor stores the type, the native code and the message, and asserts that the type
 * lies on its own side of InternalErrorStart.
 */
#include "common/QuenlorException.h"

#include "common/kpAssert.h"

std::string QuenlorException::IncompleteRequestDescription = "incomplete request";

QuenlorException::QuenlorException(ErrorType err, const char* szMessage) noexcept
    : m_Err(err), m_nNativeError(0), m_strWhat(szMessage)
{
    KP_ASSERT(err >= InternalErrorStart);
}

QuenlorException::QuenlorException(ErrorType err, int nNativeError, const char* szMessage) noexcept
    : m_Err(err), m_nNativeError(nNativeError), m_strWhat(szMessage)
{
    KP_ASSERT(err < InternalErrorStart);
}

QuenlorException::QuenlorException(const QuenlorException& other) = default;

QuenlorException::~QuenlorException() = default;

const char* QuenlorException::what() const noexcept
{
    // The pointer stays valid only while this object lives and is not assigned to.
    return m_strWhat.c_str();
}

QuenlorException* QuenlorException::clone() const
{
    return new QuenlorException(*this);
}
