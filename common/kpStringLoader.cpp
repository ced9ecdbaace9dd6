#include "common/kpStringLoader.h"

namespace kpStringLoader
{
wxString LoadString(const char* key)
{
    return wxString::FromUTF8(key);
}
}
