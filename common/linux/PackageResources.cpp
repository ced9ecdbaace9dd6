/*
 * Finds the package's per-localization resource files beside the executable and loads bitmaps from
 * them, rescanning the disk at every call. PackageLocalizations lists the resource subfolders, and
 * PreferredLocalization picks one by PreferredLanguages. FindPackageResource turns a name into a
 * path in that folder or the English one. PackageBitmapPath and LoadPackageBitmap chain these
 * steps from a toolkit name, while LoadBitmapOfType goes through the toolkit's bitmap handlers
 * instead.
 */
#include "common/linux/PackageResources.h"

#include "common/linux/ApplicationDirectory.h"
#include "common/linux/PreferredLanguages.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace
{
struct DirClose
{
    void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};

// Empty when the program's folder cannot be named: then no resource is found.
std::string resourceRoot()
{
    const std::string dir = ApplicationDirectoryPath();
    return dir.empty() ? std::string() : dir + "resources/";
}

bool isDirectory(const std::string& path)
{
    struct stat info;
    // stat follows symbolic links, so a link to a folder counts as a localization.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isRegularFile(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
}

std::vector<std::string> PackageLocalizations()
{
    std::vector<std::string> localizations;
    const std::string root = resourceRoot();
    if (root.empty())
        return localizations;
    std::unique_ptr<DIR, DirClose> dir(::opendir(root.c_str()));
    if (!dir)
        return localizations;
    while (const dirent* entry = ::readdir(dir.get()))
    {
        const std::string name = entry->d_name;
        // Skips ".", ".." and hidden entries; readdir's order is unspecified, hence the sort
        // below.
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
    // The list ends in English, the development language.
    for (const std::string& language : PreferredLanguages())
    {
        if (std::find(held.begin(), held.end(), language) != held.end())
            return language;
    }
    // With held {"de", "fr"} and no preference matching either, the alphabetically first, "de", is
    // answered.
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
    // An empty extension names the bare file, "logo" rather than "logo.".
    const std::string file = extension.empty() ? baseName : baseName + "." + extension;
    const std::string root = resourceRoot();
    if (root.empty())
        return std::string();
    // Tries the given localization, then "en": for "de" and "logo.png", "<root>de/logo.png" before
    // "<root>en/logo.png"; an empty localization skips straight to English.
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

std::string PackageBitmapPath(const wxString& name)
{
    const std::string localization = PreferredLocalization();
    if (localization.empty())
        return std::string();

    wxString baseName;
    wxString extension;
    // For "img/logo.png" this gives "logo" and "png", the directory dropped; "a.b.png" splits at
    // the last dot into "a.b" and "png".
    wxFileName::SplitPath(name, nullptr, &baseName, &extension, wxPATH_NATIVE);
    return FindPackageResource(std::string(baseName.utf8_str()), std::string(extension.utf8_str()), localization);
}

bool LoadPackageBitmap(wxBitmap* bitmap, const wxString& name, wxBitmapType imageFormat)
{
    const std::string path = PackageBitmapPath(name);
    if (path.empty() || path.size() > 1024)
        return false;

    wxImage image;
    {
        // A damaged file is answered with false; the toolkit's own error
        // dialog would only repeat it.
        wxLogNull quiet;
        // On failure this returns before *bitmap is assigned, leaving it unchanged; the log
        // silencing ends with the enclosing block.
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
        // A failed load answers a fresh invalid bitmap rather than whatever the handler left in
        // bitmap.
        if (!handler->LoadFile(&bitmap, name, type, -1, -1))
            return wxBitmap();
        return bitmap;
    }
    // Without a handler for the type the toolkit's own LoadFile is used, and its boolean answer
    // goes unchecked.
    bitmap.LoadFile(name, type);
    return bitmap;
}
