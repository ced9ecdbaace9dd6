#include "common/CRegistryFileSaver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

namespace
{
// Where the access list of a file lies among its extended attributes.
const char kAccessListAttribute[] = "system.posix_acl_access";

struct FileClose
{
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileClose>;

std::string describe(int error)
{
    return std::strerror(error);
}

// The mode a file made by fopen would get: 0666 less the process's umask,
// read without changing it (umask() would race with other threads).
mode_t newFileMode()
{
    mode_t mask = 022;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
    {
        if (line.compare(0, 6, "Umask:") == 0)
        {
            mask = static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
            break;
        }
    }
    return static_cast<mode_t>(0666 & ~mask);
}

// Gives the new file the old one's owner, group, mode and access list, as far
// as the user may. A user who may write a file that is not theirs (through
// an access-list entry) gets it as their own, with the same mode and list.
bool keepAccess(int fd, const std::string& path, const struct stat& old, int& cause)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0)
    {
        // Not a member of the group: the file gets the user's own group.
    }
    ::fchmod(fd, old.st_mode & 07777);

    std::vector<char> list(256);
    ssize_t size = ::getxattr(path.c_str(), kAccessListAttribute, list.data(), list.size());
    if (size < 0 && errno == ERANGE)
    {
        size = ::getxattr(path.c_str(), kAccessListAttribute, nullptr, 0);
        if (size > 0)
        {
            list.resize(static_cast<std::size_t>(size));
            size = ::getxattr(path.c_str(), kAccessListAttribute, list.data(), list.size());
        }
    }
    if (size < 0)
    {
        // No list (or none possible on this file system): the mode says all.
        return errno == ENODATA || errno == ENOTSUP || errno == EOPNOTSUPP;
    }
    // Without its list the mode's group bits (the list's mask) would let the
    // user's group write a file that its list kept from it.
    if (::fsetxattr(fd, kAccessListAttribute, list.data(), static_cast<std::size_t>(size), 0) != 0)
    {
        cause = errno;
        return false;
    }
    return true;
}

} // namespace

// A crash or a full disk leaves the old file as it was. Whether the user may
// write the file is the kernel's own rule for writing it (so root, who may
// write any file, replaces a write-protected one too).
bool CRegistryFileSaver::Save(const std::string& path, const std::string& content, std::string& error)
{
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
    {
        error = describe(errno);
        return false;
    }

    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
    {
        error = describe(errno);
        return false;
    }
    FilePtr stream(::fdopen(fd, "wb"));
    if (!stream)
    {
        error = describe(errno);
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }

    int cause = 0;
    bool written = true;
    struct stat old;
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        written = keepAccess(fd, path, old, cause);
    else
        ::fchmod(fd, newFileMode());

    if (written)
    {
        written = std::fwrite(content.data(), 1, content.size(), stream.get()) == content.size() &&
                  std::fflush(stream.get()) == 0 && !std::ferror(stream.get());
        cause = errno;
    }
    if (written && ::fsync(fd) != 0)
    {
        written = false;
        cause = errno;
    }
    if (std::fclose(stream.release()) != 0 && written)
    {
        written = false;
        cause = errno;
    }
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0)
    {
        written = false;
        cause = errno;
    }
    if (!written)
    {
        error = describe(cause != 0 ? cause : EIO);
        ::unlink(temporary.c_str());
        return false;
    }

    // The rename itself lasts once the folder is on disk.
    const std::string::size_type slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0)
    {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
