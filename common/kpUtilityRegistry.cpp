/*
 * Removes the user-branch registry value named by server and user joined with a dot, ignoring the
 * registry's answer.
 */
#include "common/kpUtility.h"

#include "common/CRegistry.h"

namespace kpUtility
{
void DeletePassword(const wxString& strSubDomain, const wxString& strUser)
{
    const wxString valueName = strSubDomain + "." + strUser;
    CRegistry::GetInstance()->DeleteValue(CRegistry::kUserBranch, CRegistry::sKeyName, valueName.utf8_str());
}
} // namespace kpUtility
