// Who may change the preference files: Authenticate lets the user who ran
// it, and no other plain user, write the machine-wide branch. The cases run
// in child processes that root switches to other ids.
#include "common/CFile.h"
#include "common/CRegistryXML.h"

#include "AcceptingAdmin.h"
#include "OtherUsers.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using testfiles::canActAsOthers;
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
    if (!canActAsOthers())
        GTEST_SKIP() << "needs root that can switch to other user ids, to act as two plain users";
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
