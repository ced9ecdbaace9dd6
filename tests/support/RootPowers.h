#pragma once

// For tests that need what only root may do: a mount namespace of their own,
// or other user ids to hand files to. A plain user, or root of a user
// namespace that maps root alone (what the wrappers give a plain user), goes
// without for a reason outside the project, and such a test skips with it.
// Root otherwise has no reason to be refused: something withholds its powers
// (a container without the capability, a security policy), and the test
// fails with the reason instead of passing over what it shows.

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

namespace rootpowers
{
// Root of any user namespace may make namespaces of its own.
inline bool mayMakeNamespaces()
{
    return ::geteuid() == 0;
}

// Root may hand files to other ids where its user namespace maps any: the
// machine's root, or a container's with a range of ids.
inline bool mayActAsOthers()
{
    if (::geteuid() != 0)
        return false;
    std::ifstream map("/proc/self/uid_map");
    unsigned long long inside = 0, outside = 0, count = 0, ids = 0;
    while (map >> inside >> outside >> count)
        ids += count;
    return ids > 1;
}

// Moves the process into a mount namespace of its own whose mounts never
// show outside. Answers why it could not; empty when it did.
inline std::string enterPrivateMounts()
{
    if (::unshare(CLONE_NEWNS) != 0)
        return std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("making / private: ") + std::strerror(errno);
    return {};
}
} // namespace rootpowers

// Ends a test the system refused what it needs: failed when the running user
// may have it (mayMakeNamespaces, mayActAsOthers), else skipped; either way
// with the reason, which is streamed like any assertion message.
#define KP_REFUSED(mayHaveIt, why)                                                                           \
    do                                                                                                       \
    {                                                                                                        \
        if (mayHaveIt)                                                                                       \
            FAIL() << "root has no reason to be refused: " << why;                                           \
        GTEST_SKIP() << why;                                                                                 \
    } while (false)
