#pragma once

#include <wx/bitmap.h>
#include <wx/string.h>

#include <string>
#include <vector>

// The application package's resources on Linux: "resources/<localization>/"
// beside the executable, one folder per localization ("en", "de", "pt_BR").
// User-interface thread only, like the bitmaps built from them.

// The localizations the package holds, in name order.
std::vector<std::string> PackageLocalizations();

// The first entry of PreferredLanguages() that the package holds (the
// string tables' rule, so that texts and images agree); the first held when
// not even English is; empty when the package holds none.
std::string PreferredLocalization();

// The path of the resource file "<baseName>.<extension>" for the
// localization, falling back to English; empty when neither holds it.
std::string FindPackageResource(const std::string& baseName, const std::string& extension,
                                const std::string& localization);

// The file that LoadPackageBitmap reads for name: the resource of the
// preferred localization with the directory part of name dropped; empty
// when there is none.
std::string PackageBitmapPath(const wxString& name);

// Loads the package resource name (a directory part is ignored) as an image
// of imageFormat into *bitmap. Answers false, with *bitmap unchanged and
// nothing shown to the user, when there is no such resource or it is not a
// valid image of that format.
bool LoadPackageBitmap(wxBitmap* bitmap, const wxString& name, wxBitmapType imageFormat);

// A bitmap built from a name and a bitmap type as the toolkit builds it on
// macOS: the bitmap handler registered for the type loads it. wxGTK's own
// wxBitmap(name, type) hands every type to the image handlers, which open
// the name as a file relative to the working directory and never ask a
// bitmap handler. Types that no bitmap handler takes are loaded as the
// toolkit does. An invalid bitmap when loading fails.
wxBitmap LoadBitmapOfType(const wxString& name, wxBitmapType type);
