/*
 * Checks CFile's in-memory path edits and its 255-character limit, directory creation and
 * existence checks, CFileOutputStream writes and the kpException fields its failures carry, and
 * how CSystemSettingsLinux derives folders from HOME, the XDG variables, user-dirs.dirs and
 * TMPDIR. File-system cases run in a TempDir; SystemFolders points HOME at it and unsets the other
 * variables through ScopedEnv.
 */
#include "common/CFile.h"
#include "common/CFileOutputStream.h"
#include "common/kpException.h"
#include "common/linux/CSystemSettingsLinux.h"

#include "PreferenceFolders.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>

using utility::io::CFile;

namespace
{
// One path edit: the starting path, the text passed to the edit and the full path expected
// afterwards; both parameterised suites below use it.
struct EditCase
{
    const char* path;
    const char* argument;
    const char* expected;
};

std::ostream& operator<<(std::ostream& out, const EditCase& c)
{
    return out << c.path << " + " << c.argument;
}

// 256 bytes hold the longest path CFile accepts, 255 characters, plus its terminator; a null file
// prints as (null), so the comparison fails instead of crashing.
std::string pathOf(CAbstractFile* file)
{
    char buffer[256] = {};
    return file != nullptr ? file->GetPath(buffer, sizeof buffer) : "(null)";
}
}

class AppendFolder : public ::testing::TestWithParam<EditCase>
{
};

TEST_P(AppendFolder, InsertsTheFolderBeforeTheFileName)
{
    CFile file(GetParam().path);
    file.AppendFolder(GetParam().argument);
    EXPECT_STREQ(file.GetPathName(), GetParam().expected);
}

// Without a trailing slash the last part counts as a file name, so /etc/xdg plus Q becomes
// /etc/Q/xdg; a bare relative name gets the folder in front, and / becomes /Q/.
INSTANTIATE_TEST_SUITE_P(Paths, AppendFolder,
                         ::testing::Values(EditCase{"/etc/xdg/", "Quenlor Corporation", "/etc/xdg/Quenlor Corporation/"},
                                           EditCase{"/etc/xdg/prefs.xml", "Q", "/etc/xdg/Q/prefs.xml"},
                                           EditCase{"/etc/xdg", "Q", "/etc/Q/xdg"},
                                           EditCase{"prefs.xml", "Q", "Q/prefs.xml"},
                                           EditCase{"/", "Q", "/Q/"}));

class FileName : public ::testing::TestWithParam<EditCase>
{
};

TEST_P(FileName, ReplacesNameAndExtensionOnly)
{
    CFile file(GetParam().path);
    file.File(GetParam().argument);
    EXPECT_STREQ(file.GetPathName(), GetParam().expected);
}

// Only the text after the argument's last slash is used, so a folder in the argument is dropped,
// and an empty argument leaves the folder with its trailing slash.
INSTANTIATE_TEST_SUITE_P(Paths, FileName,
                         ::testing::Values(EditCase{"/a/b/", "prefs.xml", "/a/b/prefs.xml"},
                                           EditCase{"/a/b/old.txt", "new.xml", "/a/b/new.xml"},
                                           EditCase{"/a/b/", "/other/dir/prefs.xml", "/a/b/prefs.xml"},
                                           EditCase{"/a/b/old.txt", "", "/a/b/"}));

// A slash plus 254 letters is 255 characters and is kept whole; one more character empties the
// path instead of truncating it.
TEST(CFile, PathLongerThan255IsRefusedNotCut)
{
    const std::string longest = "/" + std::string(254, 'a');
    EXPECT_EQ(CFile(longest.c_str()).GetPathName(), longest);
    EXPECT_STREQ(CFile((longest + "b").c_str()).GetPathName(), "");

    // A slash, 250 letters and a slash make 252 characters; appending a 19-character folder and
    // its slash would give 272, so the edit empties the path.
    CFile folder(("/" + std::string(250, 'a') + "/").c_str());
    folder.AppendFolder("Quenlor Corporation");
    EXPECT_STREQ(folder.GetPathName(), "");
    // A refused path never turns into a short relative one.
    folder.File("prefs.xml");
    EXPECT_STREQ(folder.GetPathName(), "");
}

TEST(CFile, GetPathCutsToTheBuffer)
{
    CFile file("/etc/xdg/");
    // Five bytes hold four characters and the terminator, so /etc/xdg/ comes back as /etc; the x
    // fill shows that GetPath writes the terminator itself.
    char buffer[5] = {'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(file.GetPath(buffer, sizeof buffer), buffer);
    EXPECT_STREQ(buffer, "/etc");
}

TEST(CFile, ExistsMakeDirAndDeleteThatKeepsTheFile)
{
    testfiles::TempDir dir;
    CFile folder((dir.path() + "/made/").c_str());
    EXPECT_FALSE(folder.Exists());
    // With umask 022 the checked 0755 depends only on the mode passed to MakeDir, whatever mask
    // the runner has; the old mask is restored right after.
    const mode_t old = ::umask(022);
    folder.MakeDir(0755);
    folder.MakeDir(0700); // already there: nothing happens, nothing is said
    ::umask(old);
    ASSERT_TRUE(folder.Exists());
    struct stat info;
    ASSERT_EQ(::stat(folder.GetPathName(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);

    testfiles::writeFile(dir.file("kept"), "x");
    CFile kept(dir.file("kept").c_str());
    // Delete leaves a plain file in place, and the test expects exactly that.
    kept.Delete();
    EXPECT_TRUE(kept.Exists());
}

TEST(CFileOutputStream, WritesTheBytesAndClosesOnce)
{
    testfiles::TempDir dir;
    // Starting from longer content checks that opening truncates: only the three written bytes,
    // NUL included, may remain.
    testfiles::writeFile(dir.file("out"), "old content that is longer");
    CFile file(dir.file("out").c_str());
    {
        CFileOutputStream stream(&file);
        unsigned char bytes[] = {'a', 0, 'b'};
        stream.Write(bytes, 3);
        stream.Flush();
        stream.Close();
        stream.Close();
    } // the destructor after Close closes nothing more
    EXPECT_EQ(testfiles::readFile(dir.file("out")), std::string("a\0b", 3));
}

TEST(CFileOutputStream, MissingFolderThrowsErrorOpening)
{
    testfiles::TempDir dir;
    const std::string path = dir.file("missing/out");
    CFile file(path.c_str());
    try
    {
        // Opening fails with ENOENT, which is 2 on Linux, because the folder is missing; the
        // exception carries that errno and the full path in its message.
        CFileOutputStream stream(&file);
        FAIL() << "opened " << path;
    }
    catch (const kpException& e)
    {
        EXPECT_EQ(e.m_source, kpException::errFile);
        EXPECT_EQ(e.m_cause, 2);
        EXPECT_STREQ(e.m_szMessage, ("error opening: " + path).c_str());
    }
}

TEST(CFileOutputStream, FullDeviceThrowsErrorWriting)
{
    // Opening /dev/full succeeds and writes to it fail with ENOSPC, so the error comes from Write,
    // carrying that errno.
    CFile file("/dev/full");
    CFileOutputStream stream(&file);
    std::string block(1 << 16, 'x');
    try
    {
        stream.Write(reinterpret_cast<unsigned char*>(block.data()), static_cast<int>(block.size()));
        FAIL() << "wrote to a full device";
    }
    catch (const kpException& e)
    {
        EXPECT_EQ(e.m_source, kpException::errFile);
        EXPECT_EQ(e.m_cause, ENOSPC);
        EXPECT_STREQ(e.m_szMessage, "error writing file");
    }
}

class SystemFolders : public ::testing::Test
{
protected:
    std::string folder(CAbstractFile* file)
    {
        std::unique_ptr<CAbstractFile> owned(file);
        return pathOf(owned.get());
    }

    testfiles::TempDir dir;
    // The variables are set before settings is built, but the tests change them later and the
    // results follow, so the lookup happens on each getter call.
    testfiles::ScopedEnv home{"HOME", dir.path().c_str()};
    testfiles::ScopedEnv configHome{"XDG_CONFIG_HOME", nullptr};
    testfiles::ScopedEnv configDirs{"XDG_CONFIG_DIRS", nullptr};
    testfiles::ScopedEnv dataHome{"XDG_DATA_HOME", nullptr};
    testfiles::ScopedEnv dataDirs{"XDG_DATA_DIRS", nullptr};
    testfiles::ScopedEnv temp{"TMPDIR", nullptr};
    CSystemSettingsLinux settings;
};

TEST_F(SystemFolders, SettingsFoldersFollowTheXdgVariables)
{
    testfiles::ScopedEnv user("XDG_CONFIG_HOME", (dir.path() + "/config/deep").c_str());
    // The relative entry is skipped and the first absolute one, the private machine folder, is
    // used; /etc/xdg after it is never reached.
    testfiles::ScopedEnv machine("XDG_CONFIG_DIRS", ("relative:" + dir.path() + "/machine:/etc/xdg").c_str());
    EXPECT_EQ(folder(settings.GetUserSettingsFolder()), dir.path() + "/config/deep/");
    EXPECT_EQ(folder(settings.GetPublicSettingsFolder()), dir.path() + "/machine/");
    // The user's folder is made, private, for the program to write in.
    struct stat info;
    ASSERT_EQ(::stat((dir.path() + "/config/deep").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(SystemFolders, UnsetOrRelativeVariablesGiveTheDefaults)
{
    // A relative XDG_CONFIG_HOME is treated as unset, so the user folder falls back to
    // HOME/.config.
    testfiles::ScopedEnv relative("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(folder(settings.GetUserSettingsFolder()), dir.path() + "/.config/");
    EXPECT_EQ(folder(settings.GetPublicSettingsFolder()), "/etc/xdg/");
    EXPECT_EQ(folder(settings.GetUserApplicationDataFolder()), dir.path() + "/.local/share/");
    EXPECT_EQ(folder(settings.GetPublicApplicationDataFolder()), "/usr/local/share/");
    EXPECT_EQ(folder(settings.GetSystemFolder()), "/usr/local/share/");
    EXPECT_EQ(folder(settings.GetUserDocumentsFolder()), dir.path() + "/Documents/");
    EXPECT_EQ(folder(settings.GetUserDesktopFolder()), dir.path() + "/Desktop/");
    EXPECT_EQ(folder(settings.GetUserPicturesFolder()), dir.path() + "/Pictures/");
    EXPECT_EQ(folder(settings.GetUserTempFolder()), "/tmp/");
    EXPECT_EQ(settings.GetOS(), htUnknownSystem);
}

TEST_F(SystemFolders, UserDirectoriesComeFromUserDirsWhenPresent)
{
    ::mkdir((dir.path() + "/.config").c_str(), 0700);
    // $HOME is expanded and escaped quotes are unescaped; Desktop has no line, so it keeps the
    // HOME default, and TMPDIR replaces /tmp.
    testfiles::writeFile(dir.path() + "/.config/user-dirs.dirs",
                         "# written by xdg-user-dirs-update\n"
                         "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n"
                         "XDG_PICTURES_DIR=\"/srv/photo \\\"album\\\"\"\n");
    testfiles::ScopedEnv tmp("TMPDIR", (dir.path() + "/tmp").c_str());
    EXPECT_EQ(folder(settings.GetUserDocumentsFolder()), dir.path() + "/Papers/");
    EXPECT_EQ(folder(settings.GetUserPicturesFolder()), "/srv/photo \"album\"/");
    EXPECT_EQ(folder(settings.GetUserDesktopFolder()), dir.path() + "/Desktop/");
    EXPECT_EQ(folder(settings.GetUserTempFolder()), dir.path() + "/tmp/");
}

TEST_F(SystemFolders, TheSingletonIsTheLinuxLayer)
{
    // With no instance, GetInstance creates the Linux one; CreateInstance while one exists keeps
    // the same pointer, and the final DeleteInstance lets later tests start without an instance.
    CSystemSettings::DeleteInstance();
    CSystemSettings* instance = CSystemSettings::GetInstance();
    EXPECT_NE(dynamic_cast<CSystemSettingsLinux*>(instance), nullptr);
    CSystemSettings::CreateInstance();
    EXPECT_EQ(CSystemSettings::GetInstance(), instance);
    CSystemSettings::DeleteInstance();
}
