#include "common/kpUtility.h"

#include "common/ReadRegularFile.h"
#include "common/linux/ApplicationDirectory.h"

#include <SimpleIni.h>

#include <cstdlib>
#include <cstring>
#include <string>

const char* const kDefaultServiceDomain = "nestrel.com";
const char g_PathSeparator = '/';

namespace
{
// A settings file holds a handful of short lines; anything far larger is
// not one, and it would be read twice for every text shown.
const std::size_t kMaxSettingsBytes = 1024 * 1024;

// Reads one value afresh from "settings.ini" beside the executable. The
// folder is taken whole at any length; when it cannot be named, no file is
// read at all.
std::string readSetting(const char* section, const char* key, const char* defaultValue)
{
    CSimpleIniA ini; // case-insensitive sections and keys
    const std::string dir = ApplicationDirectoryPath();
    std::string content;
    // Anything but a regular file of sensible size counts as a missing file.
    if (!dir.empty() && ReadRegularFile(dir + "settings.ini", kMaxSettingsBytes, content) == ReadFileResult::Read)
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
