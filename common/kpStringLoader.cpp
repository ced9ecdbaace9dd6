/*
 * Converts the UTF-8 results of kpStringLoaderSTD into wxString, for both text and number keys.
 */
#include "common/kpStringLoader.h"

namespace kpStringLoader
{
wxString LoadString(ResIDType key)
{
    return wxString::FromUTF8(kpStringLoaderSTD::LoadString(key));
}

wxString LoadString(ResIDTypeNum id)
{
    return wxString::FromUTF8(kpStringLoaderSTD::LoadString(id));
}
}
