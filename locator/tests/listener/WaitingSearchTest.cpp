/*
 * Tests CLocateDeviceStep::Locate in waiting mode, where the call returns only once the search is
 * over, against the real listener on the loopback network. Senders run on their own threads, wait
 * until port 1234 is bound, then announce while the test thread is blocked in Locate. After Locate
 * returns, each test checks the elapsed time, the table from GetServers() and whether the port is
 * free. The tests also cover the table's bound, a port held by another program, repeated searches,
 * the table the chooser is shown, and the assertions on Locate's arguments.
 */
#include "locator/CLocateDeviceStep.h"

#include "locator/CAbstractDeviceChooser.h"
#include "locator/tests/support/ListenerSearch.h"
#include "locator/tests/support/LoopbackNetwork.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using namespace locatortest;
using namespace std::chrono_literals;

namespace
{
// Keys in map order, that is ascending address number, for comparing a table with an expected
// list.
std::vector<unsigned int> addresses(const std::map<unsigned int, CServerInfo::CServer>& servers)
{
    std::vector<unsigned int> result;
    for (const auto& entry : servers)
        result.push_back(entry.first);
    return result;
}

// Sends each announcement once the listener has bound the port.
std::thread announceWhenBound(std::vector<std::string> sources)
{
    // sources is copied into the thread. If the port is not bound within 25 s, nothing is sent,
    // and the test's own checks fail.
    return std::thread([sources] {
        if (!waitFor(portBound, 25s))
            return;
        for (const std::string& source : sources)
            sendFrom(source, announcement("box" + source, "arm", "x", "16"));
    });
}

// DisplayList records the table pointer it was given and always answers kLocalDevice. A test can
// thus check both the result of ChooseDevice and the table it passed.
class RecordingChooser : public CAbstractDeviceChooser
{
public:
    UserChoice DisplayList() override
    {
        shown = m_mapServers;
        return kLocalDevice;
    }

    std::map<unsigned int, CServerInfo::CServer>* shown = nullptr;
};
}

// The seconds clock counts whole seconds from the start: a search of 5
// ends after more than 5 and at most 6 seconds. An announcement well before
// the fifth second is still recorded.
TEST(WaitingSearch, LastsMoreThanItsLengthAndAtMostOneSecondMore)
{
    CLocateDeviceStep step;
    step.SetMaxSeconds(5);
    const auto start = std::chrono::steady_clock::now();
    std::thread sender([start] {
        if (!waitFor(portBound, 5s))
            return;
        sendFrom("127.0.0.20", announcement("twenty", "arm", "x", "16"));
        sendFrom("127.0.0.3", announcement("three", "arm", "x", "16"));
        // Timed from the test's start, not from the bind, so the third datagram leaves at a fixed
        // point in the search.
        std::this_thread::sleep_until(start + 4800ms);
        sendFrom("127.0.0.8", announcement("late", "arm", "x", "16"));
    });
    // Blocks until the search ends. The elapsed time is read before the sender is joined, so
    // joining adds nothing to it.
    step.Locate(true, false, nullptr);
    const double elapsed = secondsSince(start);
    sender.join();

    EXPECT_GT(elapsed, 5.0);
    // The upper bound is the existing one-second margin, plus slack for starting threads.
    EXPECT_LE(elapsed, 6.3);
    // Keyed by number, so the order is 3, 8, 20 whatever the arrival order.
    EXPECT_EQ(addresses(*step.GetServers()), (std::vector<unsigned int>{loopback(3), loopback(8), loopback(20)}));
    EXPECT_STREQ(step.GetServers()->at(loopback(8)).hostName, "late");
    EXPECT_TRUE(portFree());
}

// The wizard's search under a flood of more sources than the table holds:
// the result is the first sources heard, in address order.
TEST(WaitingSearch, ResultHoldsTheFirstSourcesUpToTheBound)
{
    const uint32_t first = 0x7F030001u; // 127.3.0.1 on
    // 200 more sources than the table holds.
    const uint32_t count = CServerInfo::kMaxServers + 200;
    // Written by the sender thread and read only after join.
    unsigned long drops = 0;
    std::thread sender([&] {
        if (!waitFor(portBound, 5s))
            return;
        std::vector<std::pair<uint32_t, std::string>> flood;
        for (uint32_t i = 0; i < count; ++i)
            flood.emplace_back(first + i, announcement("box" + std::to_string(i), "arm", "x", "16"));
        const unsigned long before = announcementQueue().drops;
        sendPaced(flood);
        drops = announcementQueue().drops - before;
    });
    CLocateDeviceStep step;
    step.SetMaxSeconds(2);
    step.Locate(true, false, nullptr);
    sender.join();
    // Any dropped datagram makes the table meaningless, so the test stops here.
    ASSERT_EQ(drops, 0u) << "the test lost datagrams: nothing to conclude";

    std::vector<unsigned int> expected;
    for (uint32_t i = 0; i < CServerInfo::kMaxServers; ++i)
        expected.push_back(first + i);
    // The first kMaxServers sources heard, which here are also the lowest addresses, in order.
    EXPECT_EQ(addresses(*step.GetServers()), expected);
}

// Another program holds port 1234 throughout: 20 retries a second apart,
// then an empty table.
TEST(WaitingSearch, EndsEmptyAfterTwentyRetriesWhileThePortIsTaken)
{
    // Holds port 1234 for the whole test, so every bind the listener attempts fails.
    PortHolder holder;
    CLocateDeviceStep step;
    step.SetMaxSeconds(1);
    const auto start = std::chrono::steady_clock::now();
    step.Locate(true, false, nullptr);
    const double elapsed = secondsSince(start);

    // The bounds enclose twenty retries one second apart. The one-second search length would start
    // only at a bind, and no bind ever succeeds.
    EXPECT_GE(elapsed, 19.5);
    EXPECT_LE(elapsed, 24.0);
    EXPECT_TRUE(step.GetServers()->empty());
}

// Once the port is free again the next retry binds it, and the search
// length counts from there.
TEST(WaitingSearch, ListensOnceThePortIsReleased)
{
    // Kept in a unique_ptr so that the releaser thread can Release it while the test owns it.
    auto holder = std::make_unique<PortHolder>();
    std::thread releaser([&holder] {
        // Released after 1.5 s, so at least one bind has failed before one succeeds.
        std::this_thread::sleep_for(1500ms);
        holder->Release();
        if (waitFor(portBound, 5s))
            sendFrom("127.0.0.4", announcement("box", "arm", "x", "16"));
    });
    CLocateDeviceStep step;
    step.SetMaxSeconds(1);
    step.Locate(true, false, nullptr);
    releaser.join();

    // Only the announcement sent after the late bind is recorded, within the one second that
    // counts from that bind.
    EXPECT_EQ(addresses(*step.GetServers()), std::vector<unsigned int>{loopback(4)});
}

TEST(WaitingSearch, ResultsStayUntilTheNextSearchEnds)
{
    CLocateDeviceStep step;
    step.SetMaxSeconds(1);
    std::thread sender = announceWhenBound({"127.0.0.4"});
    step.Locate(true, false, nullptr);
    sender.join();
    ASSERT_EQ(step.GetServers()->size(), 1u);

    // No sender this time, so the empty table shows that the second search replaced the first
    // search's results instead of adding to them.
    step.Locate(true, false, nullptr);
    EXPECT_TRUE(step.GetServers()->empty());
}

TEST(WaitingSearch, ChooserSeesTheLastSearchsTable)
{
    CLocateDeviceStep step;
    RecordingChooser chooser;
    // Even before any search, the chooser gets a table: empty, and the same pointer that
    // GetServers() answers.
    EXPECT_EQ(step.ChooseDevice(&chooser), kLocalDevice);
    EXPECT_EQ(chooser.shown, step.GetServers());
    EXPECT_TRUE(chooser.shown->empty());

    step.SetMaxSeconds(1);
    std::thread sender = announceWhenBound({"127.0.0.4", "127.0.0.2"});
    step.Locate(true, false, nullptr);
    sender.join();
    EXPECT_EQ(step.ChooseDevice(&chooser), kLocalDevice);
    ASSERT_NE(chooser.shown, nullptr);
    EXPECT_EQ(addresses(*chooser.shown), (std::vector<unsigned int>{loopback(2), loopback(4)}));
}

TEST(WaitingSearchDeathTest, ProgressWithWaitingOrWithoutAMeterIsAProgrammingError)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    CLocateDeviceStep step;
    // Waiting together with progress is refused by an assertion. Showing progress also needs a
    // meter, and this step has none.
    EXPECT_DEATH(step.Locate(true, true, nullptr), "failed assertion `!\\(bWait && bShowProgress\\)'");
    EXPECT_DEATH(step.Locate(false, true, nullptr), "failed assertion `!bShowProgress \\|\\| m_progressMeter");
}
