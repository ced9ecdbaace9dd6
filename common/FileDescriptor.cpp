/*
 * The destructor closes any descriptor that is not negative, and Open turns a failed open(2) into
 * a QuenlorException that carries errno.
 */
#include "common/FileDescriptor.h"

#include "common/QuenlorException.h"
#include "common/kpAssert.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

FileDescriptor::FileDescriptor(int fd) : m_fd(fd)
{
}

FileDescriptor::~FileDescriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void FileDescriptor::Open(const char* path, int flags)
{
    KP_ASSERT(m_fd == -1);
    // Close-on-exec: the program starts other programs, which have no use
    // for our files.
    const int fd = ::open(path, flags | O_CLOEXEC, 0664);
    if (fd < 0)
    {
        // Saved first, because building the message with std::string and strerror may overwrite
        // errno.
        const int error = errno;
        const std::string message = std::string(path) + ": " + std::strerror(error);
        throw QuenlorException(QuenlorException::OSError, error, message.c_str());
    }
    m_fd = fd;
}
