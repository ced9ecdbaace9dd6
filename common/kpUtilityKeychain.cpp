#include "common/kpUtility.h"

#include "common/linux/SecretStore.h"

#include <cstring>
#include <string>

namespace
{
// The text's UTF-8 bytes. The converter's own copy is wiped, since the text
// may be a password.
std::string utf8Of(const wxString& text)
{
    wxScopedCharBuffer buffer = text.utf8_str();
    std::string bytes(buffer.data(), buffer.length());
#if !wxUSE_UNICODE_UTF8 // otherwise the buffer is the string's own storage
    if (buffer.length() > 0)
        explicit_bzero(buffer.data(), buffer.length());
#endif
    return bytes;
}
} // namespace

namespace kpUtility
{
void StorePassword(const wxString& strSubDomain, const wxString& strUser, const wxString& strPassword)
{
    std::string password = utf8Of(strPassword);
    SecretStore().Store(utf8Of(strSubDomain), utf8Of(strUser), password);
    SecretStore::Wipe(password);
}

void FetchPassword(const wxString& strSubDomain, const wxString& strUser, wxString& strPassword)
{
    std::string password;
    if (SecretStore().Fetch(utf8Of(strSubDomain), utf8Of(strUser), password) == SecretStore::Result::kOk)
    {
        const wxString text = wxString::FromUTF8(password.data(), password.size());
        // A secret that is not UTF-8 converts to nothing: keep the caller's.
        if (!text.empty() || password.empty())
            strPassword = text;
    }
    SecretStore::Wipe(password);
}
} // namespace kpUtility
