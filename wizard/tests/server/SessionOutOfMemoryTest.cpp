// An error that is no QuenlorException: the session's second catch clause.
// Allocations of 3 MB and more fail once armed; a password of 1 MB of '&'
// grows to 5 MB when its body is written, on the session's own thread.

#include "wizard/framework/mvc/DTO/StashwellDTO.h"
#include "wizard/framework/mvc/DTO/UserCredentialsDTO.h"

#include "SessionHarness.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace
{
std::atomic<bool> g_failLargeAllocations{false};
}

[[gnu::noinline]] void* operator new(std::size_t size)
{
    if (g_failLargeAllocations.load() && size >= 3 * 1024 * 1024)
        throw std::bad_alloc();
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void* block) noexcept
{
    std::free(block);
}

[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

namespace
{
struct Armed
{
    Armed() { g_failLargeAllocations = true; }
    ~Armed() { g_failLargeAllocations = false; }
};

TEST(SessionProxy, AnErrorOfAnotherKindGivesNullParametersAndOneLogEntry)
{
    curl_global_init(CURL_GLOBAL_ALL);
    SessionHarness harness(new SessionProxy());
    SessionProxy* session = harness.session;
    ResultRecorder* recorder = harness.recorder;

    UserCredentialsDTO credentials;
    credentials.password.assign(1024 * 1024, '&');
    StashwellDTO setting;
    setting.password.assign(1024 * 1024, '&');
    // The log outlives a run; only what this one adds counts.
    const std::size_t logged = testfiles::readFile("Log.txt").size();
    {
        Armed armed;
        session->GetAuthentication(credentials);
        session->SetStashwell(setting);
    }
    ASSERT_EQ(recorder->names(), (std::vector<std::string>{"AuthenticationFailure", "StashwellFailure"}));
    for (const auto& result : recorder->results)
    {
        EXPECT_EQ(result.param1, nullptr);
        EXPECT_EQ(result.param2, nullptr);
    }
    const std::string log = testfiles::readFile("Log.txt").substr(logged);
    std::size_t entries = 0;
    for (std::size_t at = log.find("something bad happened, exiting\n\n"); at != std::string::npos;
         at = log.find("something bad happened, exiting\n\n", at + 1))
        ++entries;
    EXPECT_EQ(entries, 2u);
    EXPECT_EQ(log.find("exception caught"), std::string::npos);
}
}
