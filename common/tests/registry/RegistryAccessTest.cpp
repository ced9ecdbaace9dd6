// Who may change the preference files: a save never takes over a file the
// user may not write, and Authenticate lets the user who ran it, and no
// other plain user, write the machine-wide branch. Both need other users,
// so most cases run in child processes that root switches to other ids.
#include "common/CFile.h"
#include "common/CRegistryXML.h"

#include "AcceptingAdmin.h"
#include "RootPowers.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using utility::io::CFile;

namespace
{
const CRegistry::RootBranch kPublic = CRegistry::kPublicBranch;
const CRegistry::RootBranch kUser = CRegistry::kUserBranch;
const char kStored[] = "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<Root>\n"
                       "<Key Name=\"K\"><Value Name=\"v\" Type=\"String\">old</Value></Key>\n</Root>\n";

// Ids no account of a test machine has: the user running the program and a
// second plain user beside it.
const uid_t kRunningUid = 61001;
const uid_t kOtherUid = 61002;

struct Owner
{
    uid_t uid;
    gid_t gid;
    mode_t mode;
    bool operator==(const Owner& o) const { return uid == o.uid && gid == o.gid && mode == o.mode; }
};

Owner ownerOf(const std::string& path)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return Owner{0, 0, 0};
    return Owner{info.st_uid, info.st_gid, static_cast<mode_t>(info.st_mode & 07777)};
}

std::size_t entriesIn(const std::string& folder)
{
    std::size_t count = 0;
    if (DIR* dir = ::opendir(folder.c_str()))
    {
        while (dirent* entry = ::readdir(dir))
            count += std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0;
        ::closedir(dir);
    }
    return count;
}

// Why this process cannot hand files to, and run children as, other ids;
// empty when it can (root, outside a user namespace that maps root alone).
std::string cannotActAsOthers()
{
    if (::geteuid() != 0)
        return "running as uid " + std::to_string(::geteuid());
    testfiles::TempDir probe;
    if (::chown(probe.path().c_str(), kOtherUid, kOtherUid) == 0)
        return {};
    std::string why = std::string("root here cannot hand a file to another user id: ") + std::strerror(errno);
    if (!rootpowers::mayActAsOthers())
        why += " (its user namespace maps root alone)";
    return why;
}

// Runs body in a child process as uid (its own group, no other groups) and
// answers the body's answer, or -1 when the child did not get so far. With
// keepRoot the saved id stays root, so that a tool run on the user's behalf
// may become an administrator again (as kpImpersonateUser would).
int runAs(uid_t uid, bool keepRoot, const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        const uid_t saved = keepRoot ? 0 : uid;
        int answer = 100;
        if (::setgroups(0, nullptr) == 0 && ::setresgid(uid, uid, saved) == 0 && ::setresuid(uid, uid, saved) == 0)
            answer = body();
        ::_exit(answer);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::unique_ptr<CRegistryXML> openRegistry(const std::string& machineFile, const std::string& userFile)
{
    CFile machine(machineFile.c_str());
    CFile user(userFile.c_str());
    std::unique_ptr<CRegistryXML> registry(new CRegistryXML());
    registry->Init(&machine, &user);
    return registry;
}

// The write the running user tries: 0 when it is refused as it must be.
int refusedWrite(const std::string& machineFile, const std::string& userFile, CRegistry::RootBranch branch)
{
    auto registry = openRegistry(machineFile, userFile);
    if (registry->WriteString(branch, "K", "v", "new"))
        return 1;
    if (registry->GetLastError() != (branch == kPublic ? 1 : 2))
        return 2;
    // The change is kept in memory all the same.
    return registry->ReadString(branch, "K", "v", "") == "new" ? 0 : 3;
}

struct LockedFile
{
    const char* name;
    CRegistry::RootBranch branch;
    bool othersFile; // owned by another user (else the running user's, mode 0444)
};

std::ostream& operator<<(std::ostream& out, const LockedFile& c)
{
    return out << c.name;
}

class LockedFiles : public ::testing::TestWithParam<LockedFile>
{
protected:
    testfiles::TempDir dir;
    std::string machineFile = dir.file("machine.xml");
    std::string userFile = dir.file("user.xml");
};
} // namespace

// In a folder the user may write, a file the user may not write (mode 0444,
// or another user's) keeps its bytes, mode and owner; the write answers false
// with the branch's error. As root the running user is a plain id: root may
// write any file, as with any tool, so the rule is shown for the plain user.
TEST_P(LockedFiles, AreNotReplacedAndTheWriteFails)
{
    const bool asRoot = ::geteuid() == 0;
    const std::string refusal = asRoot ? cannotActAsOthers() : std::string();
    if (!refusal.empty())
        KP_REFUSED(rootpowers::mayActAsOthers(), refusal);
    if (!asRoot && GetParam().othersFile)
        GTEST_SKIP() << "a file of another user needs root to hand it over";

    const uid_t running = asRoot ? kRunningUid : ::getuid();
    const std::string& locked = GetParam().branch == kPublic ? machineFile : userFile;
    for (const std::string& file : {machineFile, userFile})
        testfiles::writeFile(file, kStored);
    if (asRoot)
    {
        ASSERT_EQ(::chown(dir.path().c_str(), running, running), 0);
        ASSERT_EQ(::chown(machineFile.c_str(), running, running), 0);
        ASSERT_EQ(::chown(userFile.c_str(), running, running), 0);
    }
    if (GetParam().othersFile)
    {
        ASSERT_EQ(::chown(locked.c_str(), 0, 0), 0);
        ASSERT_EQ(::chmod(locked.c_str(), 0644), 0);
    }
    else
    {
        ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    }
    const Owner before = ownerOf(locked);

    const auto write = [&] { return refusedWrite(machineFile, userFile, GetParam().branch); };
    EXPECT_EQ(asRoot ? runAs(running, false, write) : write(), 0);

    EXPECT_EQ(testfiles::readFile(locked), kStored);
    EXPECT_TRUE(ownerOf(locked) == before);
    EXPECT_EQ(entriesIn(dir.path()), 2u) << "a temporary file was left behind";
}

INSTANTIATE_TEST_SUITE_P(Files, LockedFiles,
                         ::testing::Values(LockedFile{"ReadOnlyMachineFile", kPublic, false},
                                           LockedFile{"ReadOnlyUserFile", kUser, false},
                                           LockedFile{"MachineFileOfAnotherUser", kPublic, true},
                                           LockedFile{"UserFileOfAnotherUser", kUser, true}),
                         [](const ::testing::TestParamInfo<LockedFile>& info) { return std::string(info.param.name); });

namespace
{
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

class GrantedFolders : public ::testing::TestWithParam<FolderCase>
{
protected:
    std::string userFileOf(uid_t uid) const { return dir.file("home" + std::to_string(uid)) + "/prefs.xml"; }

    testfiles::TempDir dir;
    std::string machineFolder = dir.file("machine");
    std::string machineFile = machineFolder + "/prefs.xml";
};
} // namespace

// After "Granted" the user who ran Authenticate saves the machine-wide
// branch; another plain user still reads it and cannot change it.
TEST_P(GrantedFolders, LetTheRunningUserWriteAndNoOtherUser)
{
    const std::string refusal = cannotActAsOthers();
    if (!refusal.empty())
        KP_REFUSED(rootpowers::mayActAsOthers(),
                   "needs root that can switch to other user ids, to act as two plain users: " << refusal);
    ASSERT_EQ(::access("/usr/bin/setfacl", X_OK), 0) << "setfacl is missing (Debian package acl)";
    {
        testfiles::writeFile(dir.file("probe"), "");
        const std::string probe = "/usr/bin/setfacl -m u:" + std::to_string(kOtherUid) + ":rw " + dir.file("probe") +
                                  " 2>/dev/null";
        if (std::system(probe.c_str()) != 0)
            GTEST_SKIP() << "the file system of " << dir.path() << " holds no access lists";
        ::unlink(dir.file("probe").c_str());
    }

    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    for (const uid_t uid : {kRunningUid, kOtherUid})
    {
        const std::string home = dir.file("home" + std::to_string(uid));
        ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
        ASSERT_EQ(::chown(home.c_str(), uid, uid), 0);
    }
    if (GetParam().state != MachineFolder::kMissing)
    {
        const bool wide = GetParam().state == MachineFolder::kLeftOpenWide;
        ASSERT_EQ(::mkdir(machineFolder.c_str(), 0755), 0);
        testfiles::writeFile(machineFile, kStored);
        ASSERT_EQ(::chmod(machineFolder.c_str(), wide ? 0777 : 0755), 0);
        ASSERT_EQ(::chmod(machineFile.c_str(), wide ? 0666 : 0644), 0);
    }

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
