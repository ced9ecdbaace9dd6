/*
 * Holds the preferences in memory, filled by Read from the registry and the settings file. Each
 * accessor routes its key through TextField, FlagField or a direct comparison to find its field
 * and that field's change flag. Setters store the value and raise the flag; getters only read.
 * IsDirty reports whether any flag was raised, and Save writes nothing.
 */
#include "common/kpPreferences.h"

#include "common/CRegistry.h"
#include "common/kpAssert.h"
#include "common/kpUtility.h"

#include <cstdlib>
#include <cstring>

// These names are both the registry value names that Read uses and the only keys the accessors
// accept.
const char* kpPreferences::DomainKey = "domain";
const char* kpPreferences::UsernameKey = "username";
const char* kpPreferences::SubDomainKey = "subdomain";
const char* kpPreferences::NetMonKey = "EnableNetworkMonitor";
const char* kpPreferences::UserListKey = "UserList";
const char* kpPreferences::RememberMeKey = "RememberMe";
const char* kpPreferences::CheckForUpdatesKey = "CheckforUpdates";
const char* kpPreferences::KeepRQAliveKey = "KeepRQAlive";

namespace
{
// The network monitor setting is read from this separate key rather than from CRegistry::sKeyName.
const char* const kNetworkMonitorKeyName = "Software\\Quenlor Corporation\\Nestrel Network Monitor\\1.3";

// A null key never matches, so it reaches a KP_ASSERT instead of being passed to strcmp.
bool is(const char* key, const char* name)
{
    return key != nullptr && std::strcmp(key, name) == 0;
}

// Folds only ASCII A to Z; every other byte must match exactly, so "Example.COM" equals
// "example.com" but accented letters differ by case.
bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::string::size_type i = 0; i < a.size(); ++i)
    {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}
}

// All change flags start false and the strings start empty, so NeedsUserIntervention is true until
// Read or a setter fills them.
kpPreferences::kpPreferences()
    : m_subdomainChanged(false), m_usernameChanged(false), m_domainChanged(false), m_nNetMonEnabled(0),
      m_bNetMonChanged(false), m_bUserListChanged(false), m_bRememberMe(false), m_bRememberChanged(false),
      m_bCheckForUpdates(false), m_bCheckForUpdatesChanged(false), m_bKeepRQAlive(false),
      m_bKeepRQAlivesChanged(false)
{
}

// On an unknown key it returns null and leaves *changed untouched, so callers must test the result
// before writing through *changed.
std::string* kpPreferences::TextField(const char* key, bool** changed)
{
    if (is(key, UsernameKey))
    {
        *changed = &m_usernameChanged;
        return &m_username;
    }
    if (is(key, SubDomainKey))
    {
        *changed = &m_subdomainChanged;
        return &m_subdomain;
    }
    if (is(key, DomainKey))
    {
        *changed = &m_domainChanged;
        return &m_domain;
    }
    return nullptr;
}

bool* kpPreferences::FlagField(const char* key, bool** changed)
{
    if (is(key, RememberMeKey))
    {
        *changed = &m_bRememberChanged;
        return &m_bRememberMe;
    }
    if (is(key, CheckForUpdatesKey))
    {
        *changed = &m_bCheckForUpdatesChanged;
        return &m_bCheckForUpdates;
    }
    if (is(key, KeepRQAliveKey))
    {
        *changed = &m_bKeepRQAlivesChanged;
        return &m_bKeepRQAlive;
    }
    return nullptr;
}

void kpPreferences::SetStringValue(const char* key, const char* value)
{
    bool* changed = nullptr;
    std::string* text = TextField(key, &changed);
    // An unknown key stops the process here, before the null *changed could be written; a null
    // value is stored as an empty string.
    KP_ASSERT(text != nullptr);
    *text = value != nullptr ? value : "";
    *changed = true;
}

// Keys are tried in order: texts, then the network monitor, then flags. For example
// SetIntValue("username", 42) stores "42".
void kpPreferences::SetIntValue(const char* key, int value)
{
    bool* changed = nullptr;
    if (std::string* text = TextField(key, &changed))
    {
        *text = std::to_string(value);
        *changed = true;
        return;
    }
    if (is(key, NetMonKey))
    {
        m_nNetMonEnabled = value;
        m_bNetMonChanged = true;
        return;
    }
    bool* flag = FlagField(key, &changed);
    KP_ASSERT(flag != nullptr);
    *flag = value != 0;
    *changed = true;
}

std::string kpPreferences::GetStringValue(const char* key)
{
    bool* changed = nullptr;
    const std::string* text = TextField(key, &changed);
    KP_ASSERT(text != nullptr);
    return *text;
}

int kpPreferences::GetIntValue(const char* key)
{
    bool* changed = nullptr;
    if (const std::string* text = TextField(key, &changed))
        return std::atoi(text->c_str());
    if (is(key, NetMonKey))
        return m_nNetMonEnabled;
    const bool* flag = FlagField(key, &changed);
    KP_ASSERT(flag != nullptr);
    return *flag ? 1 : 0;
}

std::list<std::string> kpPreferences::GetMultiStringValue(const char* key)
{
    KP_ASSERT(is(key, UserListKey));
    return m_lstUsers;
}

void kpPreferences::SetMultiStringValue(const char* key, const std::list<std::string>& values)
{
    KP_ASSERT(is(key, UserListKey));
    m_lstUsers = values;
    m_bUserListChanged = true;
}

// The domain, subdomain and network monitor come from the public branch, the rest from the user
// branch. Missing ints default to 1, so the flags start true.
void kpPreferences::Read()
{
    CRegistry* registry = CRegistry::GetInstance();
    const char* keyName = CRegistry::sKeyName;
    m_domain = registry->ReadString(CRegistry::kPublicBranch, keyName, DomainKey, "");
    m_username = registry->ReadString(CRegistry::kUserBranch, keyName, UsernameKey, "");
    m_subdomain = registry->ReadString(CRegistry::kPublicBranch, keyName, SubDomainKey, "");
    m_nNetMonEnabled = registry->ReadInt(CRegistry::kPublicBranch, kNetworkMonitorKeyName, NetMonKey, 1);
    m_lstUsers = registry->ReadStringList(CRegistry::kUserBranch, keyName, UserListKey);
    m_bRememberMe = registry->ReadInt(CRegistry::kUserBranch, keyName, RememberMeKey, 1) != 0;
    m_bCheckForUpdates = registry->ReadInt(CRegistry::kUserBranch, keyName, CheckForUpdatesKey, 1) != 0;
    m_bKeepRQAlive = registry->ReadInt(CRegistry::kUserBranch, keyName, KeepRQAliveKey, 1) != 0;

    // The buffer is one byte larger than the size passed and starts zeroed.
    char settingsDomain[256] = {};
    kpUtility::GetPrivateProfileString("Domain", "Domain", kDefaultServiceDomain, settingsDomain, 255);
    m_domain = registry->ReadString(CRegistry::kPublicBranch, keyName, DomainKey, "");
    // Example: stored "Example.com" against settings "example.com" keeps the stored text with no
    // flag. An empty stored domain is always replaced and flagged, even when the settings value is
    // empty too.
    if (!m_domain.empty() && equalsIgnoringCase(m_domain, settingsDomain))
        return;
    m_domain = settingsDomain;
    m_domainChanged = true;
}

void kpPreferences::Save()
{
}

// No member clears these flags, so once any is set IsDirty stays true for the object's life.
bool kpPreferences::IsDirty() const
{
    return m_subdomainChanged || m_usernameChanged || m_domainChanged || m_bNetMonChanged || m_bUserListChanged ||
           m_bRememberChanged || m_bCheckForUpdatesChanged || m_bKeepRQAlivesChanged;
}

// The domain is not checked, only the user name and subdomain.
bool kpPreferences::NeedsUserIntervention() const
{
    return m_username.empty() || m_subdomain.empty();
}
