// Who may change the preference files: Authenticate lets the user who ran
// it, and no other plain user, write the machine-wide branch. The cases run
// in child processes that root switches to other ids.
#include "common/CFile.h"
#include "common/CRegistryXML.h"

#include "AcceptingAdmin.h"
#include "RootPowers.h"
#include "OtherUsers.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using testfiles::cannotActAsOthers;
using testfiles::kOtherUid;
using testfiles::kRunningUid;
using testfiles::runAs;
using utility::io::CFile;

namespace
{
const CRegistry::RootBranch kPublic = CRegistry::kPublicBranch;
const char kStored[] = "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<Root>\n"
                       "<Key Name=\"K\"><Value Name=\"v\" Type=\"String\">old</Value></Key>\n</Root>\n";

std::unique_ptr<CRegistryXML> openRegistry(const std::string& machineFile, const std::string& userFile)
{
    CFile machine(machineFile.c_str());
    CFile user(userFile.c_str());
    std::unique_ptr<CRegistryXML> registry(new CRegistryXML());
    registry->Init(&machine, &user);
    return registry;
}

// Runs the tools as root, as an administrator's rights would: the process
// runs as a plain user whose saved id is root.
class RootTools : public AcceptingAdmin
{
public:
    CRegistry::AuthorizationType ExecuteWithPrivileges(const char* tool, char* const* arguments) override
    {
        std::vector<char*> argv{const_cast<char*>(tool)};
        for (char* const* argument = arguments; *argument != nullptr; ++argument)
            argv.push_back(*argument);
        argv.push_back(nullptr);
        const pid_t child = ::fork();
        if (child == 0)
        {
            if (::setresgid(0, 0, 0) == 0 && ::setresuid(0, 0, 0) == 0)
            {
                const int quiet = ::open("/dev/null", O_WRONLY);
                ::dup2(quiet, STDERR_FILENO);
                ::execv(tool, argv.data());
            }
            ::_exit(127);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child)
            return CRegistry::kAuthorizationError;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? CRegistry::kAuthorizationGranted
                                                              : CRegistry::kAuthorizationError;
    }
};

bool holdsAccessLists(const testfiles::TempDir& dir)
{
    testfiles::writeFile(dir.file("probe"), "");
    const std::string probe =
        "/usr/bin/setfacl -m u:" + std::to_string(kOtherUid) + ":rw " + dir.file("probe") + " 2>/dev/null";
    const bool holds = std::system(probe.c_str()) == 0;
    ::unlink(dir.file("probe").c_str());
    return holds;
}

// The machine-wide folder as Authenticate finds it.
enum class MachineFolder
{
    kMissing,
    kRootsOwn,     // 0755, its file 0644
    kLeftOpenWide, // 0777 and 0666, as an older version left them
};

struct FolderCase
{
    const char* name;
    MachineFolder state;
};

std::ostream& operator<<(std::ostream& out, const FolderCase& c)
{
    return out << c.name;
}

// A machine-wide folder and the two plain users' homes in a private folder,
// for the cases that run the real tools as root on a plain user's behalf.
template <typename Case> class RealToolsTest : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        const std::string refusal = cannotActAsOthers();
        if (!refusal.empty())
            KP_REFUSED(rootpowers::mayActAsOthers(),
                       "needs root that can switch to other user ids, to act as two plain users: " << refusal);
        ASSERT_EQ(::access("/usr/bin/setfacl", X_OK), 0) << "setfacl is missing (Debian package acl)";
        if (!holdsAccessLists(dir))
            GTEST_SKIP() << "the file system of " << dir.path() << " holds no access lists";
    }

    void makeFolders(MachineFolder state)
    {
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        for (const uid_t uid : {kRunningUid, kOtherUid})
        {
            const std::string home = dir.file("home" + std::to_string(uid));
            ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
            ASSERT_EQ(::chown(home.c_str(), uid, uid), 0);
        }
        if (state == MachineFolder::kMissing)
            return;
        const bool wide = state == MachineFolder::kLeftOpenWide;
        ASSERT_EQ(::mkdir(machineFolder.c_str(), 0755), 0);
        testfiles::writeFile(machineFile, kStored);
        ASSERT_EQ(::chmod(machineFolder.c_str(), wide ? 0777 : 0755), 0);
        ASSERT_EQ(::chmod(machineFile.c_str(), wide ? 0666 : 0644), 0);
    }

    std::string userFileOf(uid_t uid) const { return dir.file("home" + std::to_string(uid)) + "/prefs.xml"; }

    testfiles::TempDir dir;
    std::string machineFolder = dir.file("machine");
    std::string machineFile = machineFolder + "/prefs.xml";
};

class GrantedFolders : public RealToolsTest<FolderCase>
{
};
} // namespace

// After "Granted" the user who ran Authenticate saves the machine-wide
// branch; another plain user still reads it and cannot change it.
TEST_P(GrantedFolders, LetTheRunningUserWriteAndNoOtherUser)
{
    ASSERT_NO_FATAL_FAILURE(makeFolders(GetParam().state));

    const int granted = runAs(kRunningUid, true, [&] {
        auto registry = openRegistry(machineFile, userFileOf(kRunningUid));
        RootTools tools;
        if (registry->Authenticate(&tools) != CRegistry::kAuthorizationGranted)
            return 1;
        if (!registry->WriteString(kPublic, "K", "v", "by-the-user"))
            return 2;
        // And again, now that the file is the one the user saved.
        return registry->WriteString(kPublic, "K", "w", "again") ? 0 : 3;
    });
    ASSERT_EQ(granted, 0);
    const std::string saved = testfiles::readFile(machineFile);
    EXPECT_NE(saved.find("by-the-user"), std::string::npos) << saved;

    const int other = runAs(kOtherUid, false, [&] {
        auto registry = openRegistry(machineFile, userFileOf(kOtherUid));
        if (registry->ReadString(kPublic, "K", "v", "") != "by-the-user")
            return 1;
        if (registry->WriteString(kPublic, "K", "v", "by-another") || registry->GetLastError() != 1)
            return 2;
        // Nor around the registry: neither the file nor a new one beside it.
        if (::open(machineFile.c_str(), O_WRONLY) >= 0 || errno != EACCES)
            return 3;
        return ::open((machineFolder + "/planted").c_str(), O_WRONLY | O_CREAT, 0644) < 0 ? 0 : 4;
    });
    EXPECT_EQ(other, 0);
    EXPECT_EQ(testfiles::readFile(machineFile), saved);
}

INSTANTIATE_TEST_SUITE_P(Folders, GrantedFolders,
                         ::testing::Values(FolderCase{"Missing", MachineFolder::kMissing},
                                           FolderCase{"RootsOwn", MachineFolder::kRootsOwn},
                                           FolderCase{"LeftOpenWide", MachineFolder::kLeftOpenWide}),
                         [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

namespace
{
// What another user puts in place of the machine-wide file while
// Authenticate pauses, in the folder an older version left open to all.
enum class Swap
{
    kSymbolicLink, // made by the other user
    kHardLink,     // made as root: where hard links to others' files are not
                   // protected, any user can make one
};

struct SwapCase
{
    const char* name;
    Swap swap;
};

std::ostream& operator<<(std::ostream& out, const SwapCase& c)
{
    return out << c.name;
}

class SwappedDuringThePause : public RealToolsTest<SwapCase>
{
protected:
    std::string rootOnly = dir.file("root-only");
};
} // namespace

// The file put in place of the one Authenticate checked, whatever it leads
// to, gets nothing: a file only root may read keeps its mode and gains no
// access list entry.
TEST_P(SwappedDuringThePause, TheFileInItsPlaceGetsNothing)
{
    ASSERT_NO_FATAL_FAILURE(makeFolders(MachineFolder::kLeftOpenWide));
    testfiles::writeFile(rootOnly, "root only\n");
    ASSERT_EQ(::chmod(rootOnly.c_str(), 0600), 0);

    // The swap starts when Authenticate does and lands well inside its
    // one-second pause, after it has looked at the file.
    int started[2];
    int swapped[2];
    ASSERT_EQ(::pipe(started), 0);
    ASSERT_EQ(::pipe(swapped), 0);
    const pid_t swapper = ::fork();
    ASSERT_GE(swapper, 0);
    if (swapper == 0)
    {
        char byte = 0;
        if (::read(started[0], &byte, 1) != 1)
            ::_exit(1);
        if (GetParam().swap == Swap::kSymbolicLink &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(kOtherUid, kOtherUid, kOtherUid) != 0 ||
             ::setresuid(kOtherUid, kOtherUid, kOtherUid) != 0))
            ::_exit(2);
        ::usleep(300 * 1000);
        const std::string planted = machineFolder + "/planted";
        const int made = GetParam().swap == Swap::kSymbolicLink ? ::symlink(rootOnly.c_str(), planted.c_str())
                                                                : ::link(rootOnly.c_str(), planted.c_str());
        if (made != 0 || ::rename(planted.c_str(), machineFile.c_str()) != 0)
            ::_exit(3);
        ::_exit(::write(swapped[1], "s", 1) == 1 ? 0 : 4);
    }
    ::close(started[0]);
    ::close(swapped[1]);

    const int answer = runAs(kRunningUid, true, [&] {
        auto registry = openRegistry(machineFile, userFileOf(kRunningUid));
        RootTools tools;
        if (::write(started[1], "s", 1) != 1)
            return 100;
        return static_cast<int>(registry->Authenticate(&tools));
    });
    ::close(started[1]);
    // Whether the swap had happened by the time Authenticate answered.
    const int flags = ::fcntl(swapped[0], F_GETFL);
    ::fcntl(swapped[0], F_SETFL, flags | O_NONBLOCK);
    char byte = 0;
    const bool swapDone = ::read(swapped[0], &byte, 1) == 1;
    ::close(swapped[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(swapper, &status, 0), swapper);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the swap failed";
    ASSERT_TRUE(swapDone) << "the swap came after Authenticate had answered: nothing to conclude";

    EXPECT_NE(answer, static_cast<int>(CRegistry::kAuthorizationGranted));
    struct stat info;
    ASSERT_EQ(::stat(rootOnly.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_uid, 0u);
    EXPECT_LT(::getxattr(rootOnly.c_str(), "system.posix_acl_access", nullptr, 0), 0)
        << "the root-only file gained an access list";
    EXPECT_EQ(testfiles::readFile(rootOnly), "root only\n");
}

INSTANTIATE_TEST_SUITE_P(Links, SwappedDuringThePause,
                         ::testing::Values(SwapCase{"SymbolicLink", Swap::kSymbolicLink},
                                           SwapCase{"HardLink", Swap::kHardLink}),
                         [](const ::testing::TestParamInfo<SwapCase>& info) { return std::string(info.param.name); });
