/*
 * Tests a holder of a temporary file. Given a folder, it creates a uniquely named hidden file
 * there with owner-only permissions and keeps it open for reading and writing. When it is
 * destroyed it closes and removes the file, unless Detach has handed the name and descriptor over
 * to the caller; Close releases only the descriptor. With no folder given, a fixed default folder
 * under /tmp is used. That folder must already exist, must not be a link or a plain file, and is
 * refused when it is owned by another user or is writable by all without the sticky bit. Those
 * tests run in a private mount namespace with a tmpfs of their own on /tmp. Every failure arrives
 * as an OSError carrying errno.
 */
#include "common/framework/HTTP/TempFile.h"

#include "common/QuenlorException.h"

#include "RootPowers.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

namespace
{
// F_GETFD fails only when the number names no open descriptor.
bool isOpen(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

// Keeps the setuid, setgid and sticky bits as well, so a stray special bit also fails the 0600
// checks.
mode_t permissions(const std::string& path)
{
    struct stat info;
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// prefix followed by the six characters that made the name unique
bool filledTemplate(const std::string& name, const std::string& prefix)
{
    // For example, the prefix "/d/.sk" matches "/d/.skA1b2C3", but not "/d/.skA1b2C" (too short)
    // nor a name with a dot among the last six characters.
    return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0; });
}

bool isEmptyFolder(const std::string& path)
{
    // Throws filesystem_error when the path does not exist, which also fails the test.
    return std::filesystem::is_empty(path);
}

// Runs f, expecting the OSError of errno `error` with the system's text.
void expectOSError(const std::function<void()>& f, int error)
{
    // The message must be exactly strerror's text, with no path in front of it.
    try
    {
        // If f returns normally, ADD_FAILURE records that the exception never came.
        f();
        ADD_FAILURE() << "no exception";
    }
    catch (const QuenlorException& e)
    {
        EXPECT_EQ(e.GetError(), QuenlorException::OSError);
        EXPECT_EQ(e.GetNativeError(), error);
        EXPECT_STREQ(e.what(), std::strerror(error));
    }
}
}

class TempFileInFolder : public ::testing::Test
{
protected:
    testfiles::TempDir m_dir;
};

TEST_F(TempFileInFolder, CreatesAHiddenPrivateFileOpenForReadingAndWriting)
{
    TempFile file(m_dir.path().c_str());
    const std::string name = file.getFileName();
    // The name is the folder, then "/.sk" and six filler characters; the leading dot hides the
    // file from plain listings.
    EXPECT_TRUE(filledTemplate(name, m_dir.path() + "/.sk")) << name;
    EXPECT_STREQ(static_cast<const char*>(file), name.c_str());
    EXPECT_EQ(permissions(name), 0600u);

    const int fd = file;
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "abc", 3), 3);
    char back[3] = {};
    // pread at offset 0 reads back what write just stored without needing a seek, which shows the
    // descriptor was opened for both reading and writing.
    ASSERT_EQ(::pread(fd, back, 3, 0), 3);
    EXPECT_EQ(std::string(back, 3), "abc");
    EXPECT_EQ(::fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC); // not handed to programs we start
}

TEST_F(TempFileInFolder, TwoFilesGetTwoNames)
{
    TempFile first(m_dir.path().c_str());
    TempFile second(m_dir.path().c_str());
    EXPECT_STRNE(first.getFileName(), second.getFileName());
    EXPECT_NE(static_cast<int>(first), static_cast<int>(second));
}

TEST_F(TempFileInFolder, FolderIsTakenAsGiven)
{
    const std::string withSlash = m_dir.path() + "/";
    TempFile file(withSlash.c_str());
    // No slash is trimmed or added: a folder given as "d/" gives a name starting "d//.sk", which
    // still names a file inside d.
    EXPECT_EQ(std::string(file.getFileName()).rfind(m_dir.path() + "//.sk", 0), 0u) << file.getFileName();
    EXPECT_TRUE(testfiles::exists(file.getFileName()));
}

TEST_F(TempFileInFolder, MissingFolderThrowsAndLeavesNothing)
{
    const std::string missing = m_dir.file("missing");
    expectOSError([&] { TempFile file(missing.c_str()); }, ENOENT);
    // The folder is still empty after the throw, so the constructor left no file behind when it
    // failed.
    EXPECT_TRUE(isEmptyFolder(m_dir.path()));

    const std::string notAFolder = m_dir.file("plain");
    testfiles::writeFile(notAFolder, "x");
    // A plain file in place of the folder gives ENOTDIR instead of ENOENT.
    expectOSError([&] { TempFile file(notAFolder.c_str()); }, ENOTDIR);
}

TEST_F(TempFileInFolder, CloseTwiceClosesOnce)
{
    TempFile file(m_dir.path().c_str());
    const int fd = file;
    file.Close();
    EXPECT_EQ(static_cast<int>(file), -1);
    EXPECT_FALSE(isOpen(fd));

    // The number is free again; a second Close must not take it from its new owner.
    const int reused = ::open(m_dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    // POSIX open returns the lowest free number, so the number just closed is handed out again
    // here.
    ASSERT_EQ(reused, fd);
    // The holder now reads -1, so this Close has nothing to close and the reused number stays
    // open.
    file.Close();
    EXPECT_TRUE(isOpen(reused));
    ::close(reused);
    // Close releases only the descriptor; the file itself remains until the holder is destroyed.
    EXPECT_TRUE(testfiles::exists(file.getFileName()));
}

TEST_F(TempFileInFolder, DetachForgetsWithoutClosing)
{
    int fd = -1;
    std::string name;
    {
        TempFile file(m_dir.path().c_str());
        fd = file;
        name = file.getFileName();
        // Detach clears both the name and the descriptor, so the destructor has nothing left to
        // close or remove.
        file.Detach();
        EXPECT_STREQ(file.getFileName(), "");
        EXPECT_EQ(static_cast<int>(file), -1);
    }
    EXPECT_TRUE(isOpen(fd));
    EXPECT_TRUE(testfiles::exists(name));
    ::close(fd);
}

// One way of leaving a TempFile before it is destroyed, together with whether its file must still
// exist afterwards.
struct Ending
{
    const char* what;
    // Receives the path to rename to; only the last case uses it.
    std::function<void(TempFile&, const std::string& moved)> before;
    // True when a file must remain under either the original name or the moved one.
    bool kept;
};

// Lets gtest print a case by its description instead of the struct's raw bytes.
void PrintTo(const Ending& e, std::ostream* os)
{
    *os << e.what;
}

class TempFileEnding : public ::testing::TestWithParam<Ending>
{
protected:
    testfiles::TempDir m_dir;
};

// Cases are named by index, because the descriptions contain spaces and commas.
INSTANTIATE_TEST_SUITE_P(
    States, TempFileEnding,
    ::testing::Values(Ending{"created", [](TempFile&, const std::string&) {}, false},
                      Ending{"closed", [](TempFile& f, const std::string&) { f.Close(); }, false},
                      Ending{"detached", [](TempFile& f, const std::string&) { f.Detach(); }, true},
                      Ending{"closed, moved and detached",
                             [](TempFile& f, const std::string& moved)
                             {
                                 f.Close();
                                 // Renamed after Close and before Detach, so afterwards the file
                                 // exists only under the moved name.
                                 ASSERT_EQ(std::rename(f.getFileName(), moved.c_str()), 0);
                                 f.Detach();
                             },
                             true}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::to_string(info.index); });

TEST_P(TempFileEnding, DestructionRemovesTheFileUnlessDetached)
{
    SCOPED_TRACE(GetParam().what);
    const std::string moved = m_dir.file("moved");
    std::string name;
    int fd = -1;
    {
        TempFile file(m_dir.path().c_str());
        name = file.getFileName();
        fd = file;
        // A failed ASSERT inside the lambda returns only from the lambda, so the checks below
        // still run.
        GetParam().before(file, moved);
    }
    const bool wasMoved = testfiles::exists(moved);
    EXPECT_EQ(testfiles::exists(name) || wasMoved, GetParam().kept);
    // In the moved case the descriptor was closed before Detach, so it is expected closed, as in
    // the cases whose file was removed.
    if (GetParam().kept && !wasMoved)
    {
        EXPECT_TRUE(isOpen(fd)); // a detached descriptor is the caller's
        ::close(fd);
    }
    else
    {
        EXPECT_FALSE(isOpen(fd));
    }
}

// The default folder lies in the shared /tmp; these tests get a /tmp of
// their own in a private mount namespace, so the real one is never touched.
class TempFileDefaultFolder : public ::testing::Test
{
protected:
    static constexpr const char* kFolder = "/tmp/stowkeep";

    // Runs once for the whole suite; a failure is stored in s_refusal instead of failing, so each
    // test can act on it in SetUp.
    static void SetUpTestSuite()
    {
        // Private propagation first, so that the tmpfs never shows outside.
        s_refusal = rootpowers::enterPrivateMounts();
        // mode=1777 gives the new /tmp the world-writable sticky permissions of an ordinary /tmp.
        if (s_refusal.empty() && ::mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") != 0)
            s_refusal = std::string("mounting a tmpfs on /tmp: ") + std::strerror(errno);
    }

    void SetUp() override
    {
        if (!s_refusal.empty())
            KP_REFUSED(rootpowers::mayMakeNamespaces(), "needs root for a private /tmp: " << s_refusal);
        // Each test starts without the default folder, whatever an earlier test left behind.
        std::filesystem::remove_all(kFolder);
    }

    void TearDown() override
    {
        // Cleanup happens only when /tmp is the private tmpfs.
        if (s_refusal.empty())
            std::filesystem::remove_all(kFolder);
    }

    static std::string s_refusal; // why there is no private /tmp; empty when there is
};

std::string TempFileDefaultFolder::s_refusal;

TEST_F(TempFileDefaultFolder, MissingFolderIsNotCreated)
{
    // nullptr selects the default folder, and a missing one makes the constructor fail instead of
    // creating it.
    expectOSError([] { TempFile file(nullptr); }, ENOENT);
    EXPECT_FALSE(testfiles::exists(kFolder));
}

TEST_F(TempFileDefaultFolder, CreatesFromTheDefaultTemplate)
{
    // The three folder modes that must be accepted: private, readable by others, and
    // world-writable with the sticky bit; the file is 0600 in each.
    for (const mode_t mode : {0700, 0755, 01777})
    {
        ASSERT_EQ(::mkdir(kFolder, 0700), 0);
        // mkdir's mode is reduced by the umask, so chmod sets the exact bits, including the sticky
        // bit of 01777.
        ASSERT_EQ(::chmod(kFolder, mode), 0);
        {
            TempFile file(nullptr);
            EXPECT_TRUE(filledTemplate(file.getFileName(), "/tmp/stowkeep/stowkeep"))
                << file.getFileName();
            EXPECT_EQ(permissions(file.getFileName()), 0600u);
        }
        // Leaving the scope removed the file, so the folder is empty before it is deleted for the
        // next mode.
        EXPECT_TRUE(isEmptyFolder(kFolder));
        std::filesystem::remove_all(kFolder);
    }
}

// One way the default folder could have been prepared in advance, and the errno the constructor
// must report for it.
struct UnsafeFolder
{
    const char* what;
    std::function<void()> make;
    int error;
};

void PrintTo(const UnsafeFolder& u, std::ostream* os)
{
    *os << u.what;
}

// Inherits the private /tmp setup and cleanup, so these cases also touch only the namespace's own
// /tmp.
class TempFileUnsafeDefaultFolder : public TempFileDefaultFolder,
                                    public ::testing::WithParamInterface<UnsafeFolder>
{
};

// Another local user could have made the folder first.
INSTANTIATE_TEST_SUITE_P(
    Refused, TempFileUnsafeDefaultFolder,
    ::testing::Values(UnsafeFolder{"a link to a folder",
                                   []
                                   {
                                       ASSERT_EQ(::mkdir("/tmp/theirs", 0777), 0);
                                       // The link points at an existing empty folder, so a file
                                       // created by following it would show up in /tmp/theirs,
                                       // which is checked afterwards.
                                       ASSERT_EQ(::symlink("/tmp/theirs", "/tmp/stowkeep"), 0);
                                   },
                                   ELOOP},
                      UnsafeFolder{"a plain file", [] { testfiles::writeFile("/tmp/stowkeep", ""); }, ENOTDIR},
                      UnsafeFolder{"writable by all without the sticky bit",
                                   []
                                   {
                                       ASSERT_EQ(::mkdir("/tmp/stowkeep", 0700), 0);
                                       ASSERT_EQ(::chmod("/tmp/stowkeep", 0777), 0);
                                   },
                                   EACCES},
                      UnsafeFolder{"owned by another user",
                                   []
                                   {
                                       ASSERT_EQ(::mkdir("/tmp/stowkeep", 0700), 0);
                                       // chown to an id that is not the test's own needs root,
                                       // which the private mount setup already requires.
                                       ASSERT_EQ(::chown("/tmp/stowkeep", 4242, 4242), 0);
                                   },
                                   EACCES}),
    [](const ::testing::TestParamInfo<UnsafeFolder>& info) { return std::to_string(info.index); });

TEST_P(TempFileUnsafeDefaultFolder, IsRefused)
{
    SCOPED_TRACE(GetParam().what);
    // Removed first in case an earlier case left it.
    std::filesystem::remove_all("/tmp/theirs");
    GetParam().make();
    expectOSError([] { TempFile file(nullptr); }, GetParam().error);
    std::error_code ignored;
    // Only the link case creates /tmp/theirs; the error_code keeps is_directory from throwing when
    // the folder is missing.
    if (std::filesystem::is_directory("/tmp/theirs", ignored))
    {
        EXPECT_TRUE(isEmptyFolder("/tmp/theirs"));
    }
    // symlink_status does not follow links, so the emptiness check runs only when kFolder is a
    // real directory and not the link.
    if (std::filesystem::is_directory(std::filesystem::symlink_status(kFolder, ignored)))
    {
        EXPECT_TRUE(isEmptyFolder(kFolder));
    }
    std::filesystem::remove_all("/tmp/theirs");
}
