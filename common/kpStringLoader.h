#pragma once

#include "common/kpStringLoaderSTD.h"

#include <wx/string.h>

// The user-visible texts as toolkit strings: the texts of kpStringLoaderSTD
// (same lookup, substitution and rules).
namespace kpStringLoader
{
wxString LoadString(ResIDType key);
wxString LoadString(ResIDTypeNum id);

// The text of key used as a printf format for args, with no length limit;
// see kpStringLoaderSTD for the checks. Called as FormatString(key, a, b).
template <typename... Args>
wxString FormatString(ResIDType key, const Args&... args)
{
    return kpStringLoaderDetail::Format(kpStringLoaderDetail::Load(key), args...);
}
}
