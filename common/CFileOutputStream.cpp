/*
 * Opens the file for writing when constructed, writes through the C library's buffered stream, and
 * closes it once, at Close or at destruction; open and write failures become kpException with
 * source errFile.
 */
#include "common/CFileOutputStream.h"

#include "common/CFile.h"
#include "common/kpException.h"

#include <cerrno>
#include <string>

CFileOutputStream::CFileOutputStream(CAbstractFile* file) : m_fp(nullptr)
{
    const char* path = static_cast<utility::io::CFile*>(file)->GetPathName();
    // "e": the descriptor is not handed to programs the process starts.
    m_fp = std::fopen(path, "wbe");
    if (m_fp == nullptr)
    {
        // errno is saved before the message string is built, because that allocation may change
        // it.
        const int cause = errno;
        const std::string message = std::string("error opening: ") + path;
        throw kpException(kpException::errFile, cause, message.c_str());
    }
}

CFileOutputStream::~CFileOutputStream()
{
    Close();
}

void CFileOutputStream::Write(unsigned char* data, int len)
{
    if (len <= 0)
        return;
    if (m_fp == nullptr)
        throw kpException(kpException::errFile, EBADF, "error writing file");
    const std::size_t wanted = static_cast<std::size_t>(len);
    // A short count alone does not throw: only the stream's error flag turns it into an exception.
    if (std::fwrite(data, 1, wanted, m_fp) < wanted && std::ferror(m_fp))
        throw kpException(kpException::errFile, errno, "error writing file");
}

void CFileOutputStream::Flush()
{
    // fflush of null would flush every stream of the process.
    if (m_fp != nullptr)
        std::fflush(m_fp);
}

void CFileOutputStream::Close()
{
    if (m_fp == nullptr)
        return;
    std::fclose(m_fp);
    // Clearing the pointer makes later Close and Flush calls do nothing and makes Write throw with
    // EBADF.
    m_fp = nullptr;
}
