#pragma once

#include "common/kpAbstractPreferences.h"

#include <list>
#include <string>

// The framework's user preferences, read from the registry and the settings
// file and changed in memory only: nothing is ever written back. A key
// outside an operation's list is a programming error and stops the process.
// Keys compare exactly. One thread at a time.
class kpPreferences : public kpAbstractPreferences
{
public:
    static const char* DomainKey;
    static const char* UsernameKey;
    static const char* SubDomainKey;
    static const char* NetMonKey;
    static const char* UserListKey;
    static const char* RememberMeKey;
    static const char* CheckForUpdatesKey;
    static const char* KeepRQAliveKey;

    kpPreferences();

    // "username", "subdomain", "domain".
    void SetStringValue(const char* key, const char* value) override;
    // The three texts (stored as decimal text), "EnableNetworkMonitor", and
    // "RememberMe", "CheckforUpdates", "KeepRQAlive" (stored as value != 0).
    void SetIntValue(const char* key, int value) override;
    std::string GetStringValue(const char* key) override;
    int GetIntValue(const char* key) override;
    // "UserList".
    std::list<std::string> GetMultiStringValue(const char* key) override;
    void SetMultiStringValue(const char* key, const std::list<std::string>& values) override;
    // Loads every value; the domain ends up equal, ignoring case, to the
    // settings file's [Domain] Domain, with its flag set when the stored one
    // differed. Sets no other flag and clears none.
    void Read() override;
    // Does nothing: the registry is never changed through a preference set.
    void Save() override;

    bool IsDirty() const;
    // Whether the user name or the server name is empty.
    bool NeedsUserIntervention() const;

private:
    std::string* TextField(const char* key, bool** changed);
    bool* FlagField(const char* key, bool** changed);

    std::string m_subdomain;
    bool m_subdomainChanged;
    std::string m_username;
    bool m_usernameChanged;
    const std::string m_empty;
    std::string m_domain;
    bool m_domainChanged;
    int m_nNetMonEnabled;
    bool m_bNetMonChanged;
    std::list<std::string> m_lstUsers;
    bool m_bUserListChanged;
    bool m_bRememberMe;
    bool m_bRememberChanged;
    bool m_bCheckForUpdates;
    bool m_bCheckForUpdatesChanged;
    bool m_bKeepRQAlive;
    bool m_bKeepRQAlivesChanged;
};
