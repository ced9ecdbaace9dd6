#include "common/framework/HTTP/TempFile.h"

#include "common/QuenlorException.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace
{
const char kDefaultFolder[] = "/tmp/stowkeep";
const char kDefaultTemplate[] = "/tmp/stowkeep/stowkeepXXXXXX";
const char kFolderTemplateTail[] = "/.skXXXXXX";

[[noreturn]] void throwOSError(int error)
{
    throw QuenlorException(QuenlorException::OSError, error, std::strerror(error));
}

// Any local user may create the fixed folder in /tmp first. If another
// user owns it, or could rename entries in it, or it is a link to a place
// of theirs, they could swap our file before it is moved into place.
// /tmp's sticky bit keeps them from replacing a folder that we own.
void checkDefaultFolder()
{
    struct stat info;
    if (::lstat(kDefaultFolder, &info) != 0)
        throwOSError(errno);
    if (S_ISLNK(info.st_mode))
        throwOSError(ELOOP);
    if (!S_ISDIR(info.st_mode))
        throwOSError(ENOTDIR);
    const bool ownedBySafeUser = info.st_uid == ::geteuid() || info.st_uid == 0;
    const bool othersCanRename = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0;
    if (!ownedBySafeUser || othersCanRename)
        throwOSError(EACCES);
}
}

TempFile::TempFile(const char* szDir) : m_fd(-1)
{
    if (szDir == nullptr)
    {
        checkDefaultFolder();
        m_strFileName = kDefaultTemplate;
    }
    else
    {
        m_strFileName = std::string(szDir) + kFolderTemplateTail;
    }

    // mkstemp's creation (exclusive, 0600, read and write), and not inherited
    // by the programs that we start.
    const int fd = ::mkostemp(m_strFileName.data(), O_CLOEXEC);
    if (fd < 0)
        throwOSError(errno);
    m_fd = fd;
}

TempFile::~TempFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_strFileName.empty())
        ::unlink(m_strFileName.c_str());
}

void TempFile::Close()
{
    if (m_fd >= 0)
    {
        ::close(m_fd);
        m_fd = -1;
    }
}

void TempFile::Detach()
{
    m_strFileName.clear();
    m_fd = -1;
}
