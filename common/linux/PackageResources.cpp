#include "common/linux/PackageResources.h"

#include "common/kpUtility.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace
{
struct DirClose
{
    void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};

std::string resourceRoot()
{
    char dir[1024] = {};
    kpUtility::GetAppPath(dir, sizeof dir - 1);
    return std::string(dir) + "resources/";
}

bool isDirectory(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isRegularFile(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A locale name as the user sets it ("de_DE.UTF-8@euro"), cut to its
// language and region ("de_DE").
std::string languageOf(const std::string& locale)
{
    return locale.substr(0, locale.find_first_of(".@"));
}

std::vector<std::string> userLanguages()
{
    std::vector<std::string> languages;
    auto add = [&languages](const std::string& locale) {
        const std::string language = languageOf(locale);
        if (language.empty() || language == "C" || language == "POSIX")
            return;
        languages.push_back(language);
        const std::string::size_type region = language.find('_');
        if (region != std::string::npos)
            languages.push_back(language.substr(0, region));
    };
    if (const char* list = std::getenv("LANGUAGE"))
    {
        std::string rest = list;
        std::string::size_type start = 0;
        while (start <= rest.size())
        {
            const std::string::size_type end = rest.find(':', start);
            add(rest.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
        {
            add(value);
            break;
        }
    }
    return languages;
}
}

std::vector<std::string> PackageLocalizations()
{
    std::vector<std::string> localizations;
    const std::string root = resourceRoot();
    std::unique_ptr<DIR, DirClose> dir(::opendir(root.c_str()));
    if (!dir)
        return localizations;
    while (const dirent* entry = ::readdir(dir.get()))
    {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.')
            continue;
        if (isDirectory(root + name))
            localizations.push_back(name);
    }
    std::sort(localizations.begin(), localizations.end());
    return localizations;
}

std::string PreferredLocalization()
{
    const std::vector<std::string> held = PackageLocalizations();
    if (held.empty())
        return std::string();
    for (const std::string& language : userLanguages())
    {
        if (std::find(held.begin(), held.end(), language) != held.end())
            return language;
    }
    if (std::find(held.begin(), held.end(), "en") != held.end())
        return "en";
    return held.front();
}

std::string FindPackageResource(const std::string& baseName, const std::string& extension,
                                const std::string& localization)
{
    // Names come from the program, but a '/' or ".." would still leave the
    // package's folder: such a name is simply not a resource.
    if (baseName.empty() || baseName.find('/') != std::string::npos || extension.find('/') != std::string::npos ||
        localization.find('/') != std::string::npos || baseName == "." || baseName == "..")
        return std::string();
    const std::string file = extension.empty() ? baseName : baseName + "." + extension;
    const std::string root = resourceRoot();
    for (const std::string& candidate : {localization, std::string("en")})
    {
        if (candidate.empty())
            continue;
        const std::string path = root + candidate + "/" + file;
        if (isRegularFile(path))
            return path;
    }
    return std::string();
}

bool LoadPackageBitmap(wxBitmap* bitmap, const wxString& name, wxBitmapType imageFormat)
{
    const std::string localization = PreferredLocalization();
    if (localization.empty())
        return false;

    wxString baseName;
    wxString extension;
    wxFileName::SplitPath(name, nullptr, &baseName, &extension, wxPATH_NATIVE);
    const std::string path = FindPackageResource(std::string(baseName.utf8_str()), std::string(extension.utf8_str()),
                                                 localization);
    if (path.empty() || path.size() > 1024)
        return false;

    wxImage image;
    {
        // A damaged file is answered with false; the toolkit's own error
        // dialog would only repeat it.
        wxLogNull quiet;
        if (!image.LoadFile(wxString::FromUTF8(path.c_str()), imageFormat, -1) || !image.IsOk())
            return false;
    }
    *bitmap = wxBitmap(image, -1);
    return true;
}

wxBitmap LoadBitmapOfType(const wxString& name, wxBitmapType type)
{
    wxBitmap bitmap;
    if (wxBitmapHandler* handler = wxBitmap::FindHandler(type))
    {
        if (!handler->LoadFile(&bitmap, name, type, -1, -1))
            return wxBitmap();
        return bitmap;
    }
    bitmap.LoadFile(name, type);
    return bitmap;
}
