#include "common/kpUtility.h"

#include "common/framework/HTTP/FilePtr.h"
#include "common/linux/ApplicationDirectory.h"

#include <SimpleIni.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

const char* const kDefaultServiceDomain = "nestrel.com";
const char g_PathSeparator = '/';

namespace
{
// A settings file holds a handful of short lines; anything far larger is
// not one, and it would be read twice for every text shown.
const off_t kMaxSettingsBytes = 1024 * 1024;

// The bytes of path when it is a regular file of sensible size. Anything
// else (missing, a folder, a pipe that would block, a device) answers false,
// as a missing file.
bool readRegularFile(const std::string& path, std::string& content)
{
    // Looked at before opening, so that no device is ever opened; the open
    // cannot block, and what it opened is checked again.
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxSettingsBytes)
        return false;
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd < 0)
        return false;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxSettingsBytes)
        return false;

    // One byte more than the size shows a file that grew meanwhile; it is
    // followed up to the bound.
    const std::size_t bound = static_cast<std::size_t>(kMaxSettingsBytes);
    content.assign(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t total = 0;
    for (;;)
    {
        if (total == content.size())
        {
            if (total > bound)
                return false;
            content.resize(std::min(2 * total, bound + 1));
        }
        const ssize_t got = ::read(fd, &content[total], content.size() - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        total += static_cast<std::size_t>(got);
    }
    content.resize(total);
    return true;
}

// Reads one value afresh from "settings.ini" beside the executable. The
// folder is taken whole at any length; when it cannot be named, no file is
// read at all.
std::string readSetting(const char* section, const char* key, const char* defaultValue)
{
    CSimpleIniA ini; // case-insensitive sections and keys
    const std::string dir = ApplicationDirectoryPath();
    std::string content;
    if (!dir.empty() && readRegularFile(dir + "settings.ini", content))
        ini.LoadData(content);
    const char* value = ini.GetValue(section, key, defaultValue);
    return value != nullptr ? std::string(value) : std::string();
}
}

namespace kpUtility
{
unsigned long GetPrivateProfileString(const char* lpAppName, const char* lpKeyName,
                                      const char* lpDefault, char* lpReturnedString,
                                      unsigned long nSize)
{
    const std::string value = readSetting(lpAppName, lpKeyName, lpDefault);
    const std::size_t length = value.size() < nSize ? value.size() : nSize;
    std::memcpy(lpReturnedString, value.data(), length);
    lpReturnedString[length] = '\0';
    return static_cast<unsigned long>(length);
}

unsigned int GetPrivateProfileInt(const char* lpAppName, const char* lpKeyName, int nDefault)
{
    const std::string value = readSetting(lpAppName, lpKeyName, "");
    if (value.empty())
        return static_cast<unsigned int>(nDefault);
    return static_cast<unsigned int>(std::atoi(value.c_str()));
}

char* GetAppPath(char* path, int nLength)
{
    GetApplicationDirectory(path, nLength);
    const std::size_t length = std::strlen(path);
    // An empty answer stays empty: "/" would name the root's files.
    if (length > 0 && static_cast<long>(length) < nLength - 1 && path[length - 1] != g_PathSeparator)
    {
        path[length] = g_PathSeparator;
        path[length + 1] = '\0';
    }
    return path;
}

char* GetApp(char* path, int nLength)
{
    GetApplicationDirectory(path, nLength);
    return path;
}
}
