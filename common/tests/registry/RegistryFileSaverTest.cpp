// Saving a preference file in place: the file holds the old content or the
// new, keeps its mode and owner, and a file the user may not write is never
// replaced.
#include "common/CRegistryFileSaver.h"

#include "OtherUsers.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

using testfiles::entriesIn;
using testfiles::ownerOf;

namespace
{
const char kOld[] = "<Root>\n<Key Name=\"K\"><Value Name=\"v\" Type=\"String\">old</Value></Key>\n</Root>\n";

class RegistryFileSaverTest : public ::testing::Test
{
protected:
    testfiles::TempDir dir;
    std::string file = dir.file("prefs.xml");
};
} // namespace

TEST_F(RegistryFileSaverTest, ReplacesTheFileKeepingItsModeAndLeavesNoTemporaryFile)
{
    testfiles::writeFile(file, kOld);
    ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
    std::string error;
    EXPECT_TRUE(CRegistryFileSaver::Save(file, "<Root/>", error)) << error;
    EXPECT_EQ(testfiles::readFile(file), "<Root/>");
    EXPECT_EQ(ownerOf(file).mode, 0664u);
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST_F(RegistryFileSaverTest, NewFileGetsTheModeThatTheUmaskLeaves)
{
    const mode_t old = ::umask(027);
    std::string error;
    const bool saved = CRegistryFileSaver::Save(file, "<Root/>", error);
    ::umask(old);
    ASSERT_TRUE(saved) << error;
    EXPECT_EQ(ownerOf(file).mode, 0640u);
}

// A write that the file system stops half-way (here the file-size limit,
// which holds for root too) must leave the old file whole.
TEST_F(RegistryFileSaverTest, InterruptedSaveLeavesTheOldFileIntact)
{
    testfiles::writeFile(file, kOld);
    const auto writeBeyondTheLimit = [&]
    {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = sizeof kOld + 64;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        std::exit(CRegistryFileSaver::Save(file, std::string(4096, 'n'), error) ? 1 : 7);
    };
    EXPECT_EXIT(writeBeyondTheLimit(), ::testing::ExitedWithCode(7), "");

    EXPECT_EQ(testfiles::readFile(file), kOld);
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

namespace
{
struct LockedFile
{
    const char* name;
    bool othersFile; // owned by another user (else the running user's, mode 0444)
};

std::ostream& operator<<(std::ostream& out, const LockedFile& c)
{
    return out << c.name;
}

class LockedFiles : public RegistryFileSaverTest, public ::testing::WithParamInterface<LockedFile>
{
};
} // namespace

// In a folder the user may write, a file the user may not write (mode 0444,
// or another user's) keeps its bytes, mode and owner. As root the running
// user is a plain id: root may write any file, as with any tool, so the rule
// is shown for the plain user.
TEST_P(LockedFiles, AreNotReplaced)
{
    const bool asRoot = ::geteuid() == 0;
    const std::string refusal = asRoot ? testfiles::cannotActAsOthers() : std::string();
    if (!refusal.empty())
        KP_REFUSED(rootpowers::mayActAsOthers(), refusal);
    if (!asRoot && GetParam().othersFile)
        GTEST_SKIP() << "a file of another user needs root to hand it over";

    const uid_t running = asRoot ? testfiles::kRunningUid : ::getuid();
    testfiles::writeFile(file, kOld);
    if (asRoot)
    {
        ASSERT_EQ(::chown(dir.path().c_str(), running, running), 0);
        ASSERT_EQ(::chown(file.c_str(), running, running), 0);
    }
    if (GetParam().othersFile)
    {
        ASSERT_EQ(::chown(file.c_str(), 0, 0), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    }
    else
    {
        ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    }
    const testfiles::Owner before = ownerOf(file);

    const auto save = [&]
    {
        std::string error;
        return CRegistryFileSaver::Save(file, "<Root/>", error) ? 1 : 0;
    };
    EXPECT_EQ(asRoot ? testfiles::runAs(running, false, save) : save(), 0);

    EXPECT_EQ(testfiles::readFile(file), kOld);
    EXPECT_TRUE(ownerOf(file) == before);
    EXPECT_EQ(entriesIn(dir.path()), 1u) << "a temporary file was left behind";
}

INSTANTIATE_TEST_SUITE_P(Files, LockedFiles,
                         ::testing::Values(LockedFile{"ReadOnly", false}, LockedFile{"OfAnotherUser", true}),
                         [](const ::testing::TestParamInfo<LockedFile>& info)
                         { return std::string(info.param.name); });
