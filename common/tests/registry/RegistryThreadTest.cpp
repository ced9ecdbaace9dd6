/*
 * Four threads each write 25 integers under their own key in the user branch of one shared
 * CRegistryXML, reading each value back at once. After all threads end, a fresh registry is loaded
 * from the same two files, and the test checks that every key and value is there.
 */
#include "common/CFile.h"
#include "common/CRegistryXML.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

// Writers on several threads, each saving the whole branch, lose none of
// each other's values.
TEST(RegistryThreads, ConcurrentWritersKeepEveryValue)
{
    testfiles::TempDir dir;
    utility::io::CFile machine(dir.file("machine.xml").c_str());
    utility::io::CFile user(dir.file("user.xml").c_str());
    CRegistryXML registry;
    registry.Init(&machine, &user);

    const int kThreads = 4;
    const int kWrites = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // t is captured by value because the loop variable changes under the running threads. The
        // registry is shared by reference, which holds only because every thread is joined before
        // the test reads it again.
        threads.emplace_back([&registry, t] {
            const std::string key = "Thread" + std::to_string(t);
            for (int i = 0; i < kWrites; ++i)
            {
                EXPECT_TRUE(registry.WriteInt(CRegistry::kUserBranch, key.c_str(), ("v" + std::to_string(i)).c_str(), i));
                EXPECT_EQ(registry.ReadInt(CRegistry::kUserBranch, key.c_str(), ("v" + std::to_string(i)).c_str(), -1), i);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    // A new instance on the same files sees only what was written to them: exactly 4 subkeys, with
    // 25 values each.
    CRegistryXML reloaded;
    reloaded.Init(&machine, &user);
    EXPECT_EQ(reloaded.GetSubKeysCount(CRegistry::kUserBranch, ""), kThreads);
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(reloaded.GetValuesCount(CRegistry::kUserBranch, ("Thread" + std::to_string(t)).c_str()), kWrites);
}
