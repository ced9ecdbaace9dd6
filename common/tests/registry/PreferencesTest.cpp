/*
 * Checks how kpPreferences fills its in-memory set: Read takes each value from its registry branch
 * and key, settles the domain against a settings.ini beside the executable and falls back to
 * defaults. Setters change only memory, and keys must match exactly or an assertion stops the
 * process. folders is built before prefs, so the registry files live in a temporary folder and the
 * singletons are dropped before the preferences exist.
 */
#include "common/kpPreferences.h"

#include "common/CRegistry.h"
#include "common/kpUtility.h"

#include "PreferenceFolders.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
const CRegistry::RootBranch kPublic = CRegistry::kPublicBranch;
const CRegistry::RootBranch kUser = CRegistry::kUserBranch;

class PreferencesTest : public ::testing::Test
{
protected:
    // This is the singleton Read consults, so values written through it before Read are the values
    // Read finds.
    CRegistry* registry() { return CRegistry::GetInstance(); }

    // Whether the set holds a change; only the domain can make it so after Read.
    testfiles::PreferenceFolders folders;
    kpPreferences prefs;
};
}

TEST_F(PreferencesTest, EmptyRegistryAndNoSettingsFileGiveTheDefaults)
{
    // A settings.ini next to the test binary would change the domain, so its absence is a
    // precondition.
    ASSERT_FALSE(testfiles::exists(testfiles::executableDirectory() + "settings.ini"));
    prefs.Read();
    EXPECT_EQ(prefs.GetStringValue(kpPreferences::DomainKey), kDefaultServiceDomain);
    EXPECT_TRUE(prefs.IsDirty()); // the domain's flag
    EXPECT_EQ(prefs.GetStringValue("username"), "");
    EXPECT_EQ(prefs.GetStringValue("subdomain"), "");
    EXPECT_EQ(prefs.GetIntValue("EnableNetworkMonitor"), 1);
    EXPECT_EQ(prefs.GetIntValue("RememberMe"), 1);
    EXPECT_EQ(prefs.GetIntValue("CheckforUpdates"), 1);
    EXPECT_EQ(prefs.GetIntValue("KeepRQAlive"), 1);
    EXPECT_TRUE(prefs.GetMultiStringValue("UserList").empty());
    EXPECT_TRUE(prefs.NeedsUserIntervention());
}

TEST_F(PreferencesTest, ValuesComeFromTheirBranchesAndKeys)
{
    const char* key = CRegistry::sKeyName;
    registry()->WriteString(kUser, key, "username", "alice");
    registry()->WriteString(kPublic, key, "subdomain", "homebox");
    registry()->WriteString(kUser, key, "subdomain", "wrong branch");
    // EnableNetworkMonitor is read only from this versioned key, so the 5 written under sKeyName
    // below has no effect.
    registry()->WriteInt(kPublic, "Software\\Quenlor Corporation\\Nestrel Network Monitor\\1.3",
                         "EnableNetworkMonitor", 0);
    registry()->WriteInt(kPublic, key, "EnableNetworkMonitor", 5); // not its key
    registry()->WriteStringList(kUser, key, "UserList", {"alice", "bob"});
    registry()->WriteInt(kUser, key, "RememberMe", 0);
    // A stored 7 reads back as 1, and the string "0" stored for KeepRQAlive reads as the integer
    // 0.
    registry()->WriteInt(kUser, key, "CheckforUpdates", 7);
    registry()->WriteString(kUser, key, "KeepRQAlive", "0");

    prefs.Read();
    EXPECT_EQ(prefs.GetStringValue("username"), "alice");
    EXPECT_EQ(prefs.GetStringValue("subdomain"), "homebox");
    EXPECT_EQ(prefs.GetIntValue("EnableNetworkMonitor"), 0);
    EXPECT_EQ(prefs.GetMultiStringValue("UserList"), (std::list<std::string>{"alice", "bob"}));
    EXPECT_EQ(prefs.GetIntValue("RememberMe"), 0);
    EXPECT_EQ(prefs.GetIntValue("CheckforUpdates"), 1);
    EXPECT_EQ(prefs.GetIntValue("KeepRQAlive"), 0);
    EXPECT_FALSE(prefs.NeedsUserIntervention());
}

struct DomainCase
{
    const char* settings; // null: no settings file
    const char* stored;   // null: none stored
    const char* expected;
    bool changed;
};

std::ostream& operator<<(std::ostream& out, const DomainCase& c)
{
    return out << (c.settings ? c.settings : "(no file)") << " / " << (c.stored ? c.stored : "(none)");
}

class DomainRule : public PreferencesTest, public ::testing::WithParamInterface<DomainCase>
{
};

// Read ignores case when it compares the domain. With no settings file the stored domain stays. A
// stored spelling equal to the file's apart from case is kept. A stored domain that differs, or
// none at all, is replaced by the file's and marks the set dirty. With no file and an empty stored
// value, the lower-case default is used. Read never writes its choice back.
TEST_P(DomainRule, EndsEqualToTheSettingsFileIgnoringCase)
{
    std::unique_ptr<testfiles::SettingsFile> settings;
    if (GetParam().settings != nullptr)
        settings.reset(new testfiles::SettingsFile(std::string("[Domain]\nDomain=") + GetParam().settings + "\n"));
    if (GetParam().stored != nullptr)
        registry()->WriteString(kPublic, CRegistry::sKeyName, "domain", GetParam().stored);

    prefs.Read();
    EXPECT_EQ(prefs.GetStringValue("domain"), GetParam().expected);
    EXPECT_EQ(prefs.IsDirty(), GetParam().changed);
    // The registry keeps what it held.
    EXPECT_EQ(registry()->ReadString(kPublic, CRegistry::sKeyName, "domain", "(none)"),
              GetParam().stored ? GetParam().stored : "(none)");
}

INSTANTIATE_TEST_SUITE_P(Cases, DomainRule,
                         ::testing::Values(DomainCase{nullptr, "NESTREL.com", "NESTREL.com", false},
                                           DomainCase{"example.test", "Example.TEST", "Example.TEST", false},
                                           DomainCase{"example.test", "other.test", "example.test", true},
                                           DomainCase{"example.test", nullptr, "example.test", true},
                                           DomainCase{nullptr, "", "nestrel.com", true}));

TEST_F(PreferencesTest, SettersChangeMemoryOnly)
{
    registry()->WriteString(kUser, CRegistry::sKeyName, "username", "old");
    prefs.Read();
    // A string key accepts an integer and reads back as 42 either way; RememberMe set to 5 reads
    // as 1, while EnableNetworkMonitor keeps 5.
    prefs.SetIntValue("subdomain", 42);
    EXPECT_EQ(prefs.GetStringValue("subdomain"), "42");
    EXPECT_EQ(prefs.GetIntValue("subdomain"), 42);
    prefs.SetIntValue("RememberMe", 5);
    EXPECT_EQ(prefs.GetIntValue("RememberMe"), 1);
    prefs.SetIntValue("EnableNetworkMonitor", 5);
    EXPECT_EQ(prefs.GetIntValue("EnableNetworkMonitor"), 5);
    prefs.SetMultiStringValue("UserList", {"new"});
    prefs.SetStringValue("username", "new");
    // Save after these setters leaves both the registry and the user file as they were.
    prefs.Save();

    EXPECT_EQ(prefs.GetStringValue("username"), "new");
    EXPECT_EQ(registry()->ReadString(kUser, CRegistry::sKeyName, "username", ""), "old");
    EXPECT_TRUE(registry()->ReadStringList(kUser, CRegistry::sKeyName, "UserList").empty());
    EXPECT_EQ(testfiles::readFile(folders.userFile()).find("new"), std::string::npos);
}

TEST_F(PreferencesTest, SetterFlagsMakeTheSetDirty)
{
    // Before Read nothing is dirty; one setter call is enough to flag the set.
    EXPECT_FALSE(prefs.IsDirty());
    prefs.SetIntValue("KeepRQAlive", 0);
    EXPECT_TRUE(prefs.IsDirty());
}

using PreferencesDeathTest = PreferencesTest;

TEST_F(PreferencesDeathTest, KeysCompareExactly)
{
    // Three of these keys differ from real ones only in case and fail the assertion;
    // SetStringValue on the integer key EnableNetworkMonitor stops too, though SetIntValue on the
    // string key subdomain works in SettersChangeMemoryOnly.
    EXPECT_DEATH(prefs.GetStringValue("Username"), "failed assertion `text != nullptr'");
    EXPECT_DEATH(prefs.GetIntValue("rememberme"), "failed assertion");
    EXPECT_DEATH(prefs.SetStringValue("EnableNetworkMonitor", "1"), "failed assertion");
    EXPECT_DEATH(prefs.GetMultiStringValue("userlist"), "failed assertion");
}
