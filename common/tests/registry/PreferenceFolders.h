#pragma once

// Points the user's and the machine-wide settings folders at a private
// temporary folder for as long as it lives, and drops the registry and
// system-settings singletons before and after, so no test reads or writes
// the real preference files.

#include "common/CRegistry.h"
#include "common/CSystemSettings.h"

#include "TestFiles.h"

#include <cstdlib>
#include <string>

namespace testfiles
{
// Sets (or, with null, unsets) an environment variable; restores it after.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        if (m_had)
            m_old = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            ::setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_had = false;
};

class PreferenceFolders
{
public:
    PreferenceFolders()
        : m_user("XDG_CONFIG_HOME", (m_dir.path() + "/user").c_str()),
          m_machine("XDG_CONFIG_DIRS", (m_dir.path() + "/machine").c_str())
    {
        dropSingletons();
        ::mkdir((m_dir.path() + "/machine").c_str(), 0755);
    }
    ~PreferenceFolders() { dropSingletons(); }
    PreferenceFolders(const PreferenceFolders&) = delete;
    PreferenceFolders& operator=(const PreferenceFolders&) = delete;

    static void dropSingletons()
    {
        CRegistry::DeleteInstance();
        CSystemSettings::DeleteInstance();
    }

    const TempDir& dir() const { return m_dir; }
    std::string userFolder() const { return m_dir.path() + "/user/Quenlor Corporation/"; }
    std::string machineFolder() const { return m_dir.path() + "/machine/Quenlor Corporation/"; }
    std::string userFile() const { return userFolder() + "prefs.xml"; }
    std::string machineFile() const { return machineFolder() + "prefs.xml"; }

private:
    TempDir m_dir;
    ScopedEnv m_user;
    ScopedEnv m_machine;
};
}
