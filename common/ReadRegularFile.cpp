/*
 * Reads a size-bounded regular file. stat rejects non-regular or oversized paths before any open,
 * and fstat repeats the check on what was actually opened. A read loop then fills a buffer sized
 * from st_size plus one, growing it at most to maxBytes + 1 so that growth past the bound is
 * caught.
 */
#include "common/ReadRegularFile.h"

#include "common/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace
{
// Shared by the check before opening and the check after it; a size equal to maxBytes passes.
ReadFileResult check(const struct stat& info, std::size_t maxBytes)
{
    if (!S_ISREG(info.st_mode))
        return ReadFileResult::NotRegular;
    if (static_cast<unsigned long long>(info.st_size) > maxBytes)
        return ReadFileResult::TooLarge;
    return ReadFileResult::Read;
}
}

ReadFileResult ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& content)
{
    content.clear();
    // Looked at before opening, so that no device is ever opened; the open
    // cannot block, and what it opened is checked again.
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return ReadFileResult::Failed;
    ReadFileResult result = check(info, maxBytes);
    if (result != ReadFileResult::Read)
        return result;
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd < 0)
        return ReadFileResult::Failed;
    if (::fstat(fd, &info) != 0)
        return ReadFileResult::Failed;
    result = check(info, maxBytes);
    if (result != ReadFileResult::Read)
        return result;

    // One byte more than the size shows a file that grew meanwhile.
    std::string bytes(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t total = 0;
    for (;;)
    {
        if (total == bytes.size())
        {
            if (total > maxBytes)
                return ReadFileResult::TooLarge;
            // With st_size 10 and maxBytes 100, the buffer starts at 11. If the file grew, it
            // becomes 22, 44, 88, then 101; once total reaches 101 it exceeds the bound and the
            // function returns TooLarge.
            bytes.resize(std::min(2 * total, maxBytes + 1));
        }
        const ssize_t got = ::read(fd, &bytes[total], bytes.size() - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return ReadFileResult::Failed;
        if (got == 0)
            break;
        total += static_cast<std::size_t>(got);
    }
    bytes.resize(total);
    // Filled only on success; every other return leaves content empty from the clear above.
    content.swap(bytes);
    return ReadFileResult::Read;
}
