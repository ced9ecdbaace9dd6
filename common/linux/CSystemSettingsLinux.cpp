/*
 * Answers the settings interface's folder questions from environment variables, the home folder
 * and fixed system paths, keeping no state between calls. Each getter builds a path string with
 * the helpers below and hands it to folderFile. folderFile wraps that path in a newly allocated
 * folder object, or answers null when the path is empty or cannot be held. Only the user settings
 * and data getters create their folder chain on disk first.
 */
#include "common/linux/CSystemSettingsLinux.h"

#include "common/CFile.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
bool isAbsolute(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

// Takes its argument by value, so the caller's text is left as it was; an empty path would become
// "/", so folderFile tests for empty first.
std::string withTrailingSlash(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

// A variable that holds an absolute path; "" otherwise.
std::string absoluteVariable(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && isAbsolute(value) ? std::string(value) : std::string();
}

// The first absolute entry of a colon-separated list variable; "" otherwise.
std::string firstListEntry(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr)
        return std::string();
    const std::string list = value;
    std::string::size_type start = 0;
    // Testing start against the size lets an entry after a final colon still be examined; empty
    // and relative entries are skipped, so "::share:/usr/share" answers "/usr/share".
    while (start <= list.size())
    {
        std::string::size_type end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string entry = list.substr(start, end - start);
        if (isAbsolute(entry))
            return entry;
        start = end + 1;
    }
    return std::string();
}

std::string homeFolder()
{
    const std::string home = absoluteVariable("HOME");
    if (!home.empty())
        return home;
    // A nonzero result, as when 16384 bytes cannot hold the entry, or an unknown user id leads to
    // the empty text.
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && isAbsolute(found->pw_dir))
        return found->pw_dir;
    return std::string();
}

// The folder from the variable, else below the home folder; "" when neither.
std::string baseFolder(const char* variable, const char* belowHome)
{
    const std::string value = absoluteVariable(variable);
    if (!value.empty())
        return value;
    const std::string home = homeFolder();
    // With XDG_CONFIG_HOME unset and a home of "/home/u", this answers "/home/u/.config".
    return home.empty() ? std::string() : withTrailingSlash(home) + belowHome;
}

// Creates the folder and its missing parents with mode 0700; failures pass
// silently, as the folder's users report their own.
void makeFolders(const std::string& path)
{
    // Starting at 1 skips the leading '/', so "/home/u/.config" is walked as "/home", "/home/u"
    // and "/home/u/.config", each parent made before its child.
    std::string::size_type position = 1;
    while (position <= path.size())
    {
        std::string::size_type slash = path.find('/', position);
        if (slash == std::string::npos)
            slash = path.size();
        const std::string prefix = path.substr(0, slash);
        struct stat info;
        // Only a missing component is made; one that exists, even as a file, or that stat fails on
        // for another reason is left alone.
        if (::stat(prefix.c_str(), &info) != 0 && errno == ENOENT)
            ::mkdir(prefix.c_str(), 0700);
        position = slash + 1;
    }
}

// A new folder object, or null for "" or a path too long to hold.
CAbstractFile* folderFile(const std::string& path)
{
    if (path.empty())
        return nullptr;
    // On rejection the object is deleted here; otherwise the caller receives it.
    auto* file = new utility::io::CFile(withTrailingSlash(path).c_str());
    if (file->GetPathName()[0] == '\0')
    {
        delete file;
        return nullptr;
    }
    return file;
}

// Undoes the shell quoting that xdg-user-dirs writes: "...", with \ before
// " \ $ and `.
std::string unquote(const std::string& text)
{
    // Leading blanks and tabs are skipped and the value must open with a quote; anything after the
    // closing quote is ignored, and an unclosed or unquoted value gives the empty text.
    std::string::size_type start = text.find_first_not_of(" \t");
    if (start == std::string::npos || text[start] != '"')
        return std::string();
    std::string out;
    for (std::string::size_type i = start + 1; i < text.size(); ++i)
    {
        if (text[i] == '"')
            return out;
        if (text[i] == '\\' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return std::string();
}

// A folder of $XDG_CONFIG_HOME/user-dirs.dirs, else the home folder's
// fallback; "" when neither can be known.
std::string userDirectory(const char* key, const char* fallback)
{
    const std::string home = homeFolder();
    const std::string config = baseFolder("XDG_CONFIG_HOME", ".config");
    if (!config.empty())
    {
        std::ifstream in(withTrailingSlash(config) + "user-dirs.dirs");
        const std::string prefix = std::string(key) + "=";
        std::string line;
        std::string value;
        // When the key appears on several lines the last one wins; a file that cannot be opened
        // reads no lines and leaves the value empty for the fallback.
        while (std::getline(in, line))
        {
            const std::string::size_type start = line.find_first_not_of(" \t");
            if (start != std::string::npos && line.compare(start, prefix.size(), prefix) == 0)
                value = unquote(line.substr(start + prefix.size()));
        }
        // Only "$HOME" alone or before '/' is expanded: "$HOME/Docs" with home "/home/u" becomes
        // "/home/u/Docs", while "$HOMEX/Docs" stays relative and so falls to the fallback.
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/'))
            value = home.empty() ? std::string() : home + value.substr(5);
        if (isAbsolute(value))
            return value;
    }
    return home.empty() ? std::string() : withTrailingSlash(home) + fallback;
}

CAbstractFile* userFolder(const char* variable, const char* belowHome)
{
    const std::string path = baseFolder(variable, belowHome);
    if (!path.empty())
        makeFolders(path);
    return folderFile(path);
}

CAbstractFile* publicDataFolder()
{
    const std::string path = firstListEntry("XDG_DATA_DIRS");
    return folderFile(path.empty() ? std::string("/usr/local/share/") : path);
}
}

COperatingSystem CSystemSettingsLinux::GetOS()
{
    return htUnknownSystem;
}

CAbstractFile* CSystemSettingsLinux::GetSystemFolder()
{
    return publicDataFolder();
}

CAbstractFile* CSystemSettingsLinux::GetApplicationsFolder()
{
    return publicDataFolder();
}

CAbstractFile* CSystemSettingsLinux::GetMyApplicationFolder()
{
    return publicDataFolder();
}

CAbstractFile* CSystemSettingsLinux::GetPublicApplicationDataFolder()
{
    return publicDataFolder();
}

CAbstractFile* CSystemSettingsLinux::GetUserApplicationDataFolder()
{
    return userFolder("XDG_DATA_HOME", ".local/share");
}

CAbstractFile* CSystemSettingsLinux::GetPublicSettingsFolder()
{
    const std::string path = firstListEntry("XDG_CONFIG_DIRS");
    return folderFile(path.empty() ? std::string("/etc/xdg/") : path);
}

CAbstractFile* CSystemSettingsLinux::GetUserSettingsFolder()
{
    return userFolder("XDG_CONFIG_HOME", ".config");
}

CAbstractFile* CSystemSettingsLinux::GetUserDocumentsFolder()
{
    return folderFile(userDirectory("XDG_DOCUMENTS_DIR", "Documents"));
}

CAbstractFile* CSystemSettingsLinux::GetUserPicturesFolder()
{
    CAbstractFile* pictures = folderFile(userDirectory("XDG_PICTURES_DIR", "Pictures"));
    // The desktop is asked only when no pictures folder object could be made, as when no path
    // could be known at all.
    return pictures != nullptr ? pictures : GetUserDesktopFolder();
}

CAbstractFile* CSystemSettingsLinux::GetUserDesktopFolder()
{
    return folderFile(userDirectory("XDG_DESKTOP_DIR", "Desktop"));
}

CAbstractFile* CSystemSettingsLinux::GetUserTempFolder()
{
    const std::string path = absoluteVariable("TMPDIR");
    return folderFile(path.empty() ? std::string("/tmp/") : path);
}
