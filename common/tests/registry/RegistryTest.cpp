#include "common/CFile.h"
#include "common/CRegistryLoadException.h"
#include "common/CRegistryXML.h"

#include "AcceptingAdmin.h"
#include "PreferenceFolders.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using utility::io::CFile;

namespace
{
const char kNewFile[] = "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<!-- DO NOT EDIT -->\n<Root>\n</Root>";
const CRegistry::RootBranch kPublic = CRegistry::kPublicBranch;
const CRegistry::RootBranch kUser = CRegistry::kUserBranch;

mode_t modeOf(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// Two registry files in a private folder, loaded by a registry of their own.
class RegistryTest : public ::testing::Test
{
protected:
    std::unique_ptr<CRegistryXML> open()
    {
        CFile machine(publicFile.c_str());
        CFile user(userFile.c_str());
        std::unique_ptr<CRegistryXML> registry(new CRegistryXML());
        registry->Init(&machine, &user);
        return registry;
    }

    std::unique_ptr<CRegistryXML> openWithPublic(const std::string& text)
    {
        testfiles::writeFile(publicFile, text);
        return open();
    }

    testfiles::TempDir dir;
    std::string publicFile = dir.file("machine.xml");
    std::string userFile = dir.file("user.xml");
};
} // namespace

TEST(RegistrySingleton, FirstStartCreatesBothFoldersAndFilesAndReadsDefaults)
{
    testfiles::PreferenceFolders folders;
    const mode_t old = ::umask(022);
    CRegistry* registry = CRegistry::GetInstance();
    ::umask(old);
    ASSERT_NE(registry, nullptr);

    for (const std::string& file : {folders.machineFile(), folders.userFile()})
    {
        EXPECT_EQ(testfiles::readFile(file), kNewFile);
        EXPECT_EQ(testfiles::readFile(file).size(), 75u);
        EXPECT_EQ(modeOf(file), 0644u);
    }
    EXPECT_EQ(modeOf(folders.machineFolder()), 0755u);
    EXPECT_EQ(modeOf(folders.userFolder()), 0755u);

    EXPECT_EQ(registry->ReadString(kUser, CRegistry::sKeyName, "username", "none"), "none");
    EXPECT_EQ(registry->ReadInt(kPublic, CRegistry::sKeyName, "EnableNetworkMonitor", 7), 7);
    EXPECT_TRUE(registry->ReadStringList(kUser, CRegistry::sKeyName, "UserList").empty());
    EXPECT_EQ(CRegistry::GetInstance(), registry);

    // What is written is in the file the next run reads.
    EXPECT_TRUE(registry->WriteString(kUser, CRegistry::sKeyName, "username", "alice"));
    CRegistry::DeleteInstance();
    EXPECT_EQ(CRegistry::GetInstance()->ReadString(kUser, CRegistry::sKeyName, "username", ""), "alice");
}

TEST(RegistrySingleton, UnwritableMachineFolderKeepsWritesInMemoryWithError1)
{
    testfiles::PreferenceFolders folders;
    // A path through a regular file cannot be written, not even by root.
    testfiles::writeFile(folders.dir().file("plain"), "");
    testfiles::ScopedEnv machine("XDG_CONFIG_DIRS", folders.dir().file("plain").c_str());

    CRegistry* registry = CRegistry::GetInstance();
    EXPECT_EQ(registry->GetValuesCount(kPublic, ""), 0);
    EXPECT_EQ(registry->GetSubKeysCount(kPublic, ""), 0);
    EXPECT_FALSE(registry->WriteString(kPublic, CRegistry::sKeyName, "subdomain", "homebox"));
    EXPECT_EQ(registry->GetLastError(), 1);
    EXPECT_EQ(registry->ReadString(kPublic, CRegistry::sKeyName, "subdomain", ""), "homebox");

    // The user's branch is unaffected.
    EXPECT_TRUE(registry->WriteString(kUser, CRegistry::sKeyName, "username", "alice"));
    EXPECT_NE(testfiles::readFile(folders.userFile()).find("alice"), std::string::npos);
}

TEST(RegistrySingleton, UnwritableUserFolderKeepsWritesInMemoryWithError2)
{
    testfiles::PreferenceFolders folders;
    testfiles::writeFile(folders.dir().file("plain"), "");
    testfiles::ScopedEnv user("XDG_CONFIG_HOME", folders.dir().file("plain").c_str());

    CRegistry* registry = CRegistry::GetInstance();
    EXPECT_FALSE(registry->WriteString(kUser, CRegistry::sKeyName, "username", "alice"));
    EXPECT_EQ(registry->GetLastError(), 2);
    EXPECT_EQ(registry->ReadString(kUser, CRegistry::sKeyName, "username", ""), "alice");
}

TEST(RegistrySingleton, UnloadableFileThrowsLeavesNoInstanceAndIsUntouched)
{
    testfiles::PreferenceFolders folders;
    ::mkdir(folders.machineFolder().c_str(), 0755);
    testfiles::writeFile(folders.machineFile(), "<Root><Key Name=\"a\"></Root>");
    try
    {
        CRegistry::CreateInstance();
        FAIL() << "loaded a broken file";
    }
    catch (const CRegistryLoadException& e)
    {
        EXPECT_EQ(e.m_path, folders.machineFile());
        EXPECT_EQ(e.m_source, kpException::errInternal);
        EXPECT_EQ(e.m_cause, -1);
        EXPECT_NE(std::string(e.m_szMessage).find("Error"), std::string::npos) << e.m_szMessage;
    }
    EXPECT_EQ(testfiles::readFile(folders.machineFile()), "<Root><Key Name=\"a\"></Root>");
}

// Whichever branch's file cannot be loaded is named, with the library's
// description, and left as it is.
TEST_F(RegistryTest, UnloadableFileOfEitherBranchThrowsItsPath)
{
    const std::string broken = "<Root>\n<Key Name=\"x\">\n</Root>";
    for (const std::string& file : {publicFile, userFile})
    {
        SCOPED_TRACE(file);
        testfiles::writeFile(file, broken);
        try
        {
            open();
            ADD_FAILURE() << "loaded";
        }
        catch (const CRegistryLoadException& e)
        {
            EXPECT_EQ(e.m_path, file);
            EXPECT_EQ(e.m_source, kpException::errInternal);
            EXPECT_EQ(e.m_cause, -1);
            EXPECT_STREQ(e.m_szMessage, "Error reading end tag. (line 3, column 1)");
        }
        EXPECT_EQ(testfiles::readFile(file), broken);
        testfiles::writeFile(file, kNewFile);
    }
}

// A key path is created only as deep as a saved file can be loaded again.
TEST_F(RegistryTest, KeysNestOnlyAsDeepAsAFileThatLoads)
{
    auto registry = open();
    std::string path = "K";
    for (int i = 1; i < 253; ++i)
        path += "\\K";
    EXPECT_TRUE(registry->WriteStringList(kUser, path.c_str(), "list", {"x"}));
    EXPECT_FALSE(registry->WriteString(kUser, (path + "\\K").c_str(), "v", "x"));
    EXPECT_FALSE(registry->CreateKey(kUser, (path + "\\K").c_str()));

    registry = open();
    EXPECT_EQ(registry->ReadStringList(kUser, path.c_str(), "list"), StringList{"x"});
}

struct OversizedWrite
{
    const char* name;
    std::function<bool(CRegistryXML&, CRegistry::RootBranch)> write;
};

std::ostream& operator<<(std::ostream& out, const OversizedWrite& c)
{
    return out << c.name;
}

class OversizedWrites : public RegistryTest, public ::testing::WithParamInterface<OversizedWrite>
{
};

// A write that would save a file the next start refuses is refused and
// undone, in either branch; the branch can still be written.
TEST_P(OversizedWrites, AreUndoneAndTheFileStillLoads)
{
    for (const CRegistry::RootBranch branch : {kPublic, kUser})
    {
        SCOPED_TRACE(branch);
        auto registry = open();
        ASSERT_TRUE(registry->WriteString(branch, "K", "kept", "old"));
        const std::string& file = branch == kPublic ? publicFile : userFile;
        const std::string before = testfiles::readFile(file);

        EXPECT_FALSE(GetParam().write(*registry, branch));
        EXPECT_EQ(registry->GetLastError(), 2);
        EXPECT_EQ(testfiles::readFile(file), before);
        EXPECT_FALSE(registry->ValueExists(branch, "K", "big"));
        EXPECT_FALSE(registry->KeyExists(branch, "K\\big"));

        EXPECT_TRUE(registry->WriteString(branch, "K", "kept", "new"));
        EXPECT_EQ(open()->ReadString(branch, "K", "kept", ""), "new");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Writes, OversizedWrites,
    ::testing::Values(
        OversizedWrite{
            "LargerThanAFileThatLoads", [](CRegistryXML& registry, CRegistry::RootBranch branch)
            { return registry.WriteString(branch, "K", "big", std::string(1024 * 1024, 'x').c_str()); }},
        OversizedWrite{"MoreTagsThanAFileThatLoads", [](CRegistryXML& registry, CRegistry::RootBranch branch)
                       { return registry.WriteStringList(branch, "K", "big", StringList(2100, "x")); }},
        OversizedWrite{"MoreEqualsThanAFileThatLoads",
                       [](CRegistryXML& registry, CRegistry::RootBranch branch)
                       { return registry.WriteString(branch, "K", "big", std::string(4100, '=').c_str()); }},
        OversizedWrite{"KeysLargerThanAFileThatLoads",
                       [](CRegistryXML& registry, CRegistry::RootBranch branch)
                       {
                           std::string path = "K\\big";
                           for (int i = 0; i < 250; ++i)
                               path += "\\" + std::string(4096, 'k');
                           return registry.CreateKey(branch, path.c_str());
                       }}),
    [](const ::testing::TestParamInfo<OversizedWrite>& info) { return std::string(info.param.name); });

TEST_F(RegistryTest, NamesAndTagsCompareIgnoringCase)
{
    auto registry =
        openWithPublic("<?xml version=\"1.0\" ?>\n<ROOT><key Name=\"SOFTWARE\"><KEY Name=\"Sub\">"
                       "<VALUE Name=\"Greeting\" Type=\"string\">hello</VALUE></KEY></key></ROOT>");
    EXPECT_EQ(registry->ReadString(kPublic, "software\\SUB", "greeting", ""), "hello");
    EXPECT_EQ(registry->GetDataType(kPublic, "Software\\Sub", "GREETING"), CRegistry::kTypeString);
    EXPECT_TRUE(registry->KeyExists(kPublic, "sOfTwArE"));

    // A write finds the same value instead of adding another.
    EXPECT_TRUE(registry->WriteString(kPublic, "software\\sub", "greeting", "bye"));
    EXPECT_EQ(registry->GetValuesCount(kPublic, "Software\\Sub"), 1);
    EXPECT_EQ(registry->ReadString(kPublic, "SOFTWARE\\SUB", "Greeting", ""), "bye");
}

class KeyPaths : public RegistryTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(KeyPaths, OneLeadingOrTrailingBackslashNamesTheSameKey)
{
    auto registry = open();
    ASSERT_TRUE(registry->WriteString(kUser, "A\\B", "v", "x"));
    EXPECT_EQ(registry->ReadString(kUser, GetParam(), "v", "missing"), "x");
    EXPECT_TRUE(registry->WriteString(kUser, GetParam(), "w", "y"));
    EXPECT_EQ(registry->GetSubKeysCount(kUser, ""), 1);
    EXPECT_EQ(registry->GetSubKeysCount(kUser, "A"), 1);
    EXPECT_EQ(registry->GetValuesCount(kUser, "A\\B"), 2);
}

INSTANTIATE_TEST_SUITE_P(Paths, KeyPaths, ::testing::Values("A\\B", "\\A\\B", "A\\B\\", "\\a\\b\\"));

TEST_F(RegistryTest, EmptyComponentsAreKeysWithTheEmptyName)
{
    auto registry = open();
    ASSERT_TRUE(registry->CreateKey(kUser, "A\\\\B"));
    EXPECT_TRUE(registry->KeyExists(kUser, "A\\"));
    std::string name = "unset";
    EXPECT_TRUE(registry->EnumKey(kUser, "A", 0, name));
    EXPECT_EQ(name, "");
    EXPECT_FALSE(registry->KeyExists(kUser, "A\\B"));
}

struct TextCase
{
    const char* text;
    int asInt;
    unsigned long asULong;
    int asBool; // -1: the default
};

std::ostream& operator<<(std::ostream& out, const TextCase& c)
{
    return out << '"' << c.text << '"';
}

class StoredTexts : public RegistryTest, public ::testing::WithParamInterface<TextCase>
{
};

TEST_P(StoredTexts, ReadAsNumbersAndBooleans)
{
    auto registry = open();
    ASSERT_TRUE(registry->WriteString(kUser, "K", "v", GetParam().text));
    EXPECT_EQ(registry->ReadInt(kUser, "K", "v", 99), GetParam().asInt);
    EXPECT_EQ(registry->ReadULong(kUser, "K", "v", 99), GetParam().asULong);
    const bool expected = GetParam().asBool < 0 ? true : GetParam().asBool != 0;
    EXPECT_EQ(registry->ReadBool(kUser, "K", "v", true), expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, StoredTexts,
                         ::testing::Values(TextCase{"12abc", 12, 12, 0}, TextCase{"", 99, 99, -1},
                                           TextCase{"-5", -5, static_cast<unsigned long>(-5), 0},
                                           TextCase{"abc", 0, 0, 0}, TextCase{"yes", 0, 0, 1},
                                           TextCase{"YES", 0, 0, 1}, TextCase{"1", 1, 1, 0},
                                           TextCase{"Yes ", 0, 0, 0}));

TEST_F(RegistryTest, TypedValuesAreStoredAsTheirTexts)
{
    auto registry = open();
    unsigned char bytes[] = {0x0A, 0xFF};
    ASSERT_TRUE(registry->WriteFloat(kUser, "T", "float", 1.0));
    ASSERT_TRUE(registry->WriteBinary(kUser, "T", "binary", 2, bytes));
    ASSERT_TRUE(registry->WriteBool(kUser, "T", "yes", true));
    ASSERT_TRUE(registry->WriteBool(kUser, "T", "no", false));
    ASSERT_TRUE(registry->WriteInt(kUser, "T", "int", -42));
    ASSERT_TRUE(registry->WriteULong(kUser, "T", "ulong", 4294967295UL));
    ASSERT_TRUE(registry->WriteString(kUser, "T", "string", "abc"));

    const std::string saved = testfiles::readFile(userFile);
    for (const char* line :
         {"<Value Name=\"float\" Type=\"Float\">000000000000F03F</Value>",
          "<Value Name=\"binary\" Type=\"Binary\">0AFF</Value>",
          "<Value Name=\"yes\" Type=\"Boolean\">Yes</Value>",
          "<Value Name=\"no\" Type=\"Boolean\">No</Value>", "<Value Name=\"int\" Type=\"Number\">-42</Value>",
          "<Value Name=\"ulong\" Type=\"Number\">4294967295</Value>",
          "<Value Name=\"string\" Type=\"String\">abc</Value>"})
        EXPECT_NE(saved.find(line), std::string::npos) << line << "\n" << saved;

    // Read back by a registry that loads the saved file.
    registry = open();
    EXPECT_EQ(registry->ReadFloat(kUser, "T", "float", 0.5), 1.0);
    EXPECT_EQ(registry->ReadFloat(kUser, "T", "missing", 0.5), 0.5);
    unsigned char read[3] = {1, 2, 3};
    EXPECT_TRUE(registry->ReadBinary(kUser, "T", "binary", 3, read));
    EXPECT_EQ(read[0], 0x0A);
    EXPECT_EQ(read[1], 0xFF);
    EXPECT_EQ(read[2], 3); // past the data: untouched
    EXPECT_FALSE(registry->ReadBinary(kUser, "T", "missing", 3, read));
    EXPECT_TRUE(registry->ReadBool(kUser, "T", "yes", false));
    EXPECT_FALSE(registry->ReadBool(kUser, "T", "no", true));
    EXPECT_EQ(registry->ReadInt(kUser, "T", "int", 0), -42);
    EXPECT_EQ(registry->ReadULong(kUser, "T", "ulong", 0), 4294967295UL);

    EXPECT_EQ(registry->GetDataSize(kUser, "T", "string"), 4);
    EXPECT_EQ(registry->GetDataSize(kUser, "T", "int"), 4);
    EXPECT_EQ(registry->GetDataSize(kUser, "T", "yes"), 1);
    EXPECT_EQ(registry->GetDataSize(kUser, "T", "float"), 8);
    EXPECT_EQ(registry->GetDataSize(kUser, "T", "binary"), 2);
    EXPECT_EQ(registry->GetDataSize(kUser, "T", "missing"), 0);
    EXPECT_EQ(registry->GetDataType(kUser, "T", "binary"), CRegistry::kTypeBinary);
    EXPECT_EQ(registry->GetDataType(kUser, "T", "missing"), CRegistry::kTypeUnknown);
}

TEST_F(RegistryTest, BinaryTextSkipsBlanksAndFillsOnlyTheBuffer)
{
    auto registry = open();
    ASSERT_TRUE(registry->WriteString(kUser, "T", "spaced", " 0A ff\n12\t3"));
    unsigned char read[4] = {0, 0, 0, 0x77};
    EXPECT_TRUE(registry->ReadBinary(kUser, "T", "spaced", 4, read));
    EXPECT_EQ(read[0], 0x0A);
    EXPECT_EQ(read[1], 0xFF);
    EXPECT_EQ(read[2], 0x12);
    EXPECT_EQ(read[3], 0x77); // the unpaired last digit is ignored

    unsigned char small[1] = {0};
    EXPECT_TRUE(registry->ReadBinary(kUser, "T", "spaced", 1, small));
    EXPECT_EQ(small[0], 0x0A);
}

TEST_F(RegistryTest, StringListRewrittenShorterKeepsOnlyTheNewEntries)
{
    auto registry = open();
    ASSERT_TRUE(registry->WriteStringList(kUser, CRegistry::sKeyName, "UserList", {"ann", "bob", "cy"}));
    EXPECT_EQ(registry->ReadStringList(kUser, CRegistry::sKeyName, "UserList"),
              (StringList{"ann", "bob", "cy"}));
    EXPECT_EQ(registry->GetDataType(kUser, CRegistry::sKeyName, "UserList"), CRegistry::kTypeUnknown);
    EXPECT_EQ(registry->GetDataSize(kUser, CRegistry::sKeyName, "UserList"), 0);

    ASSERT_TRUE(registry->WriteStringList(kUser, CRegistry::sKeyName, "UserList", {"dee"}));
    EXPECT_EQ(registry->ReadStringList(kUser, CRegistry::sKeyName, "userlist"), StringList{"dee"});
    registry = open();
    EXPECT_EQ(registry->ReadStringList(kUser, CRegistry::sKeyName, "UserList"), StringList{"dee"});
    EXPECT_EQ(testfiles::readFile(userFile).find("bob"), std::string::npos);
}

TEST_F(RegistryTest, SavedFileIsTheLibrarysPrintOfTheDocument)
{
    auto registry = open();
    ASSERT_TRUE(registry->WriteString(kUser, "Software\\Q", "name", "a<b & \"c\""));
    ASSERT_TRUE(registry->WriteStringList(kUser, "Software\\Q", "list", {"x", "y"}));
    EXPECT_EQ(testfiles::readFile(userFile),
              "<?xml version=\"1.0\" standalone=\"yes\" ?>\n"
              "<!-- DO NOT EDIT -->\n"
              "<Root>\n"
              "    <Key Name=\"Software\">\n"
              "        <Key Name=\"Q\">\n"
              "            <Value Name=\"name\" Type=\"String\">a&lt;b &amp; &quot;c&quot;</Value>\n"
              "            <Value Name=\"list\" Type=\"Unknown\">\n"
              "                <Value>x</Value>\n"
              "                <Value>y</Value>\n"
              "            </Value>\n"
              "        </Key>\n"
              "    </Key>\n"
              "</Root>\n");
    registry = open();
    EXPECT_EQ(registry->ReadString(kUser, "Software\\Q", "name", ""), "a<b & \"c\"");
}

TEST_F(RegistryTest, DocumentWithoutRootGetsOneAtItsEnd)
{
    auto registry = openWithPublic("<?xml version=\"1.0\" ?>\n<Other />\n");
    EXPECT_TRUE(registry->WriteInt(kPublic, "K", "n", 3));
    const std::string saved = testfiles::readFile(publicFile);
    EXPECT_LT(saved.find("<Other />"), saved.find("<Root>")) << saved;
    EXPECT_EQ(open()->ReadInt(kPublic, "K", "n", 0), 3);
}

TEST_F(RegistryTest, DeleteKeyRefusesTheRootAndRemovesAWholeKey)
{
    auto registry = open();
    ASSERT_TRUE(registry->WriteString(kUser, "Gone\\Sub", "v", "1"));
    ASSERT_TRUE(registry->WriteString(kUser, "Gone", "w", "2"));
    ASSERT_TRUE(registry->WriteString(kUser, "Kept", "v", "3"));

    EXPECT_FALSE(registry->DeleteKey(kUser, ""));
    EXPECT_FALSE(registry->DeleteKey(kUser, "\\"));
    EXPECT_TRUE(registry->DeleteKey(kUser, "Missing\\Key"));
    EXPECT_TRUE(registry->DeleteKey(kUser, "gone"));

    registry = open();
    EXPECT_FALSE(registry->KeyExists(kUser, "Gone"));
    EXPECT_EQ(testfiles::readFile(userFile).find("Gone"), std::string::npos);
    EXPECT_EQ(registry->ReadString(kUser, "Kept", "v", ""), "3");
}

TEST_F(RegistryTest, DeleteValueRemovesOnlyThatValue)
{
    auto registry = open();
    ASSERT_TRUE(registry->WriteString(kUser, "K", "a", "1"));
    ASSERT_TRUE(registry->WriteString(kUser, "K", "b", "2"));
    EXPECT_TRUE(registry->DeleteValue(kUser, "K", "A"));
    EXPECT_TRUE(registry->DeleteValue(kUser, "K", "missing"));
    EXPECT_TRUE(registry->DeleteValue(kUser, "Missing", "a"));
    registry = open();
    EXPECT_FALSE(registry->ValueExists(kUser, "K", "a"));
    EXPECT_TRUE(registry->ValueExists(kUser, "K", "b"));
}

TEST_F(RegistryTest, EnumerationFollowsDocumentOrder)
{
    auto registry = open();
    ASSERT_TRUE(registry->CreateKey(kUser, "K\\Second"));
    ASSERT_TRUE(registry->CreateKey(kUser, "K\\First"));
    ASSERT_TRUE(registry->WriteString(kUser, "K", "v1", ""));
    ASSERT_TRUE(registry->WriteString(kUser, "K", "v2", ""));

    StringList keys{"stale"};
    registry->GetSubSections(kUser, "K", keys);
    EXPECT_EQ(keys, (StringList{"Second", "First"}));
    EXPECT_EQ(registry->GetValuesCount(kUser, "K"), 2);
    EXPECT_EQ(registry->GetValuesCount(kUser, "Missing"), 0);

    std::string name = "unchanged";
    EXPECT_TRUE(registry->EnumValue(kUser, "K", 1, name));
    EXPECT_EQ(name, "v2");
    name = "unchanged";
    EXPECT_FALSE(registry->EnumValue(kUser, "K", 2, name));
    EXPECT_FALSE(registry->EnumKey(kUser, "Missing", 0, name));
    EXPECT_EQ(name, "unchanged");
}

TEST_F(RegistryTest, CreateKeyOfAnExistingPathSavesAgain)
{
    auto registry = open();
    ASSERT_TRUE(registry->CreateKey(kUser, "K"));
    ASSERT_EQ(::unlink(userFile.c_str()), 0);
    EXPECT_TRUE(registry->CreateKey(kUser, "k"));
    EXPECT_NE(testfiles::readFile(userFile).find("<Key Name=\"K\""), std::string::npos);
}

namespace
{
// The path a file handed over as an open descriptor's name has now, so
// that calls read as the paths they change.
std::string pathNamedBy(const char* argument)
{
    char target[4096];
    const ssize_t length = std::strncmp(argument, "/proc/", 6) == 0
                               ? ::readlink(argument, target, sizeof target)
                               : -1;
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string(argument);
}

// Records the privileged tools it is asked to run and answers as told.
class RecordingAdmin : public AcceptingAdmin
{
public:
    CRegistry::AuthorizationType ExecuteWithPrivileges(const char* tool, char* const* arguments) override
    {
        std::string call = tool;
        for (char* const* argument = arguments; *argument != nullptr; ++argument)
            call += " " + pathNamedBy(*argument);
        calls.push_back(call);
        if (std::string(tool) == "/bin/mkdir" && answer == CRegistry::kAuthorizationGranted)
            ::mkdir(arguments[0], 0755);
        return answer;
    }

    CRegistry::AuthorizationType answer = CRegistry::kAuthorizationGranted;
    std::vector<std::string> calls;
};

class AuthenticateTest : public ::testing::Test
{
protected:
    std::unique_ptr<CRegistryXML> open()
    {
        CFile machine(machineFile.c_str());
        CFile user(userFile.c_str());
        std::unique_ptr<CRegistryXML> registry(new CRegistryXML());
        registry->Init(&machine, &user);
        return registry;
    }

    testfiles::TempDir dir;
    std::string machineFolder = dir.file("machine");
    std::string machineFile = machineFolder + "/prefs.xml";
    std::string userFolder = dir.file("user");
    std::string userFile = userFolder + "/prefs.xml";
    RecordingAdmin admin;
};

std::string folderEntry(const std::string& folder)
{
    return "/usr/bin/setfacl -m u:" + std::to_string(::getuid()) + ":rwx,g::r-x,o::r-x -- " + folder;
}

std::string fileEntry(const std::string& file)
{
    return "/usr/bin/setfacl -m u:" + std::to_string(::getuid()) + ":rw-,g::r--,o::r-- -- " + file;
}
} // namespace

TEST_F(AuthenticateTest, GivesTheRunningUserAnEntryOnAnExistingFolderAndFile)
{
    ::mkdir(machineFolder.c_str(), 0755);
    ::mkdir(userFolder.c_str(), 0755);
    auto registry = open();
    EXPECT_EQ(registry->Authenticate(&admin), CRegistry::kAuthorizationGranted);
    EXPECT_EQ(admin.calls, (std::vector<std::string>{folderEntry(machineFolder), fileEntry(machineFile)}));
}

TEST_F(AuthenticateTest, CreatesAMissingMachineFolderAndTheUsersFolder)
{
    ::mkdir(userFolder.c_str(), 0755);
    auto registry = open(); // the machine folder is missing: its branch stays in memory
    ::unlink(userFile.c_str());
    ::rmdir(userFolder.c_str());
    EXPECT_EQ(registry->Authenticate(&admin), CRegistry::kAuthorizationGranted);
    EXPECT_EQ(admin.calls,
              (std::vector<std::string>{"/bin/mkdir " + machineFolder, folderEntry(machineFolder)}));
    EXPECT_TRUE(testfiles::exists(userFolder));
    // Now the machine-wide branch can be saved.
    EXPECT_TRUE(registry->WriteString(kPublic, "K", "v", "x"));
}

// A refusal on the folder is the answer: the file is not touched after it.
TEST_F(AuthenticateTest, ARefusalOnTheFolderEndsTheRun)
{
    ::mkdir(machineFolder.c_str(), 0755);
    ::mkdir(userFolder.c_str(), 0755);
    auto registry = open();
    admin.answer = CRegistry::kAuthorizationCanceled;
    EXPECT_EQ(registry->Authenticate(&admin), CRegistry::kAuthorizationCanceled);
    EXPECT_EQ(admin.calls, std::vector<std::string>{folderEntry(machineFolder)});
}

TEST_F(AuthenticateTest, ARefusedMkdirIsTheAnswerAndNothingMoreRuns)
{
    auto registry = open();
    admin.answer = CRegistry::kAuthorizationDenied;
    EXPECT_EQ(registry->Authenticate(&admin), CRegistry::kAuthorizationDenied);
    EXPECT_EQ(admin.calls, std::vector<std::string>{"/bin/mkdir " + machineFolder});
}

TEST_F(AuthenticateTest, ALinkInPlaceOfTheFolderIsNeverChanged)
{
    ::mkdir(dir.file("elsewhere").c_str(), 0700);
    ASSERT_EQ(::symlink(dir.file("elsewhere").c_str(), machineFolder.c_str()), 0);
    auto registry = open();
    EXPECT_EQ(registry->Authenticate(&admin), CRegistry::kAuthorizationError);
    EXPECT_TRUE(admin.calls.empty());
    EXPECT_EQ(modeOf(dir.file("elsewhere")), 0700u);
}

TEST(BinaryText, EncodesUppercasePairsAndAppends)
{
    char bytes[] = {0x00, 0x0A, static_cast<char>(0xFF), 0x7f};
    std::string out = "X";
    EncodeBinary(4, bytes, out);
    EXPECT_EQ(out, "X000AFF7F");

    char decoded[4] = {};
    DecodeBinary("000aFF7F", 4, decoded);
    EXPECT_EQ(std::string(decoded, 4), std::string(bytes, 4));
}
