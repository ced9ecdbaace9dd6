#include "common/kpUtility.h"

#include <SimpleIni.h>

#include <cstdlib>
#include <cstring>
#include <string>

const char* const kDefaultServiceDomain = "nestrel.com";
const char g_PathSeparator = '/';

namespace
{
// Reads one value afresh from "settings.ini" beside the executable.
std::string readSetting(const char* section, const char* key, const char* defaultValue)
{
    char dir[256] = {};
    kpUtility::GetAppPath(dir, 255);
    const std::string file = std::string(dir) + "settings.ini";

    CSimpleIniA ini; // case-insensitive sections and keys
    ini.LoadFile(file.c_str());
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
    if (static_cast<long>(length) < nLength - 1 && (length == 0 || path[length - 1] != g_PathSeparator))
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
