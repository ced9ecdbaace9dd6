#pragma once

#include <wx/string.h>

// The user-visible texts of the program, by key.
namespace kpStringLoader
{
wxString LoadString(const char* key);
}
