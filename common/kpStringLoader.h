#pragma once

#include <wx/string.h>

// The user-visible texts of the program, by key.
namespace kpStringLoader
{
wxString LoadString(const char* key);

// The text of key used as a printf-style format for args.
template <typename... Args>
wxString FormatString(const char* key, Args... args)
{
    return wxString::Format(LoadString(key), args...);
}
}
