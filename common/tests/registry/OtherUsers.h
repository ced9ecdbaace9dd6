#pragma once

// Tests about who may change the preference files need other users than the
// one running them: root hands files to, and runs children as, ids that no
// account of a test machine has.

#include "RootPowers.h"
#include "TestFiles.h"

#include <dirent.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

namespace testfiles
{
// The user running the program and a second plain user beside it.
const uid_t kRunningUid = 61001;
const uid_t kOtherUid = 61002;

struct Owner
{
    uid_t uid;
    gid_t gid;
    mode_t mode;
    bool operator==(const Owner& o) const { return uid == o.uid && gid == o.gid && mode == o.mode; }
};

inline Owner ownerOf(const std::string& path)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return Owner{0, 0, 0};
    return Owner{info.st_uid, info.st_gid, static_cast<mode_t>(info.st_mode & 07777)};
}

inline std::size_t entriesIn(const std::string& folder)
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
inline std::string cannotActAsOthers()
{
    if (::geteuid() != 0)
        return "running as uid " + std::to_string(::geteuid());
    TempDir probe;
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
inline int runAs(uid_t uid, bool keepRoot, const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        const uid_t saved = keepRoot ? 0 : uid;
        int answer = 100;
        if (::setgroups(0, nullptr) == 0 && ::setresgid(uid, uid, saved) == 0 &&
            ::setresuid(uid, uid, saved) == 0)
            answer = body();
        ::_exit(answer);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
} // namespace testfiles
