#include "common/kpUtility.h"

// DeletePassword is built together with the registry it writes to.
#if __has_include("common/CRegistry.h")
#include "common/CRegistry.h"

namespace kpUtility
{
void DeletePassword(const wxString& strSubDomain, const wxString& strUser)
{
    const wxString valueName = strSubDomain + "." + strUser;
    CRegistry::GetInstance()->DeleteValue(CRegistry::kUserBranch, CRegistry::sKeyName, valueName.utf8_str());
}
} // namespace kpUtility
#endif
