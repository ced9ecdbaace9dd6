/*
 * Tests CLocateDeviceStep's non-waiting search, which its idle timer drives, against the real
 * listener. InspectableStep opens up the step's protected state, and RecordingNotifier and
 * RecordingMeter log each call as text, so whole call sequences can be compared. Ticks come either
 * from calling WaitForDetection directly or from running the toolkit's event loop through
 * runLoopUntil. The tests cover reporting each server once, the meter's calls on every tick, a
 * tick that finds the lock taken, a repeated Locate, ending with and without waiting, and
 * destroying the step during a search.
 */
#include "locator/CLocateDeviceStep.h"

#include "common/kpStringLoader.h"
#include "locator/CAbstractLocateNotifier.h"
#include "locator/CAbstractProgressMeter.h"
#include "locator/tests/support/ListenerThreads.h"
#include "locator/tests/support/LoopbackNetwork.h"

#include <gtest/gtest.h>

#include <wx/evtloop.h>
#include <wx/timer.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace locatortest;
using namespace std::chrono_literals;
using Calls = std::vector<std::string>;

namespace
{
// Heard counts the table under the search's mux, because the listener writes to it at the same
// time.
class InspectableStep : public CLocateDeviceStep
{
public:
    using CLocateDeviceStep::WaitForDetection;

    CServerInfo* Search() const { return m_serverInfo; }
    // m_do_locate is 1 from Locate until the search ends.
    bool Searching() const { return m_do_locate == 1; }
    bool TimerRunning() const { return m_timerIdleWakeUp.IsRunning(); }

    size_t Heard()
    {
        wxMutexLocker lock(m_serverInfo->mux);
        return m_serverInfo->servers.size();
    }
};

// onFinish lets a test act from inside Finish at the moment the step calls it, for example to call
// Done.
class RecordingMeter : public CAbstractProgressMeter
{
public:
    // Logs whether a parent window was passed; these tests pass none.
    void Start(wxWindow* parent) override { calls.push_back(parent ? "Start(window)" : "Start(null)"); }
    void Finish() override
    {
        calls.push_back("Finish");
        if (onFinish)
            onFinish();
    }
    void SetMessage(const char* text) override { calls.push_back(std::string("SetMessage(") + text + ")"); }
    void SetRange(int minimum, int maximum) override
    {
        calls.push_back("SetRange(" + std::to_string(minimum) + "," + std::to_string(maximum) + ")");
    }
    void SetPosition(int position) override { calls.push_back("SetPosition(" + std::to_string(position) + ")"); }
    void Pulse() override { calls.push_back("Pulse"); }

    Calls calls;
    std::function<void()> onFinish;
};

class RecordingNotifier : public CAbstractLocateNotifier
{
public:
    void ServerFound(const CServerInfo::CServer& server) override
    {
        calls.push_back(std::string("ServerFound(") + server.address + ")");
    }
    void LocateDone() override { calls.push_back("LocateDone"); }

    // True once LocateDone is the latest call; the event-loop waits end on this.
    bool HeardDone() const { return !calls.empty() && calls.back() == "LocateDone"; }

    Calls calls;
};

// Runs the toolkit's event loop until done() or the limit; answers done().
bool runLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    wxGUIEventLoop loop;
    wxTimer check;
    // A 10 ms timer checks done() and the limit from inside the loop, because Run() returns only
    // after Exit.
    check.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (done() || std::chrono::steady_clock::now() > end)
            loop.Exit();
    });
    check.Start(10);
    // If done() already holds, the loop is never run.
    if (!done())
        loop.Run();
    check.Stop();
    // Answers done() after the loop, so a run that stopped at the limit answers false.
    return done();
}

std::string message(const char* key, unsigned int count, const char* suffix)
{
    // Builds the exact SetMessage entry the step should log, using the same string loader with the
    // key, the count and the plural suffix.
    return "SetMessage(" + std::string(kpStringLoader::FormatString(key, count, suffix).utf8_str().data()) + ")";
}

void announceFrom(const std::string& source)
{
    // The host name includes the source, so each source gets a distinct record.
    sendFrom(source, announcement("box" + source, "arm", "x", "16"));
}

// Lets every listener leave before the process ends.
class ListenersEnd : public ::testing::Environment
{
public:
    void TearDown() override
    {
        // Done(false) and destroyed steps can leave a listener to end on its own, so the process
        // must not exit before every listener is gone.
        EXPECT_TRUE(waitForListenerThreadsToEnd()) << "a listener thread is still running";
    }
};

::testing::Environment* const kListenersEnd = ::testing::AddGlobalTestEnvironment(new ListenersEnd);

class LocateStep : public ::testing::Test
{
protected:
    void StartAndWaitForTheListener(bool showProgress = false)
    {
        // Locate without waiting returns at once, so the bind is awaited here, before any
        // announcement is sent.
        step.Locate(false, showProgress, nullptr);
        ASSERT_TRUE(waitFor(portBound, 5s)) << "the listener never bound port 1234";
    }

    void WaitUntilHeard(size_t count)
    {
        // Waits on the table itself rather than on the notifier, which hears about a server only
        // on a tick.
        ASSERT_TRUE(waitFor([&] { return step.Heard() >= count; }, 5s)) << "not every announcement was heard";
    }

    InspectableStep step;
    RecordingNotifier notifier;
    RecordingMeter meter;
};
}

TEST_F(LocateStep, WithoutAMeterReportsEachServerOnceThenEndsByItself)
{
    step.SetNotifier(&notifier);
    step.SetMaxSeconds(1);
    StartAndWaitForTheListener();
    EXPECT_TRUE(step.Searching());
    EXPECT_TRUE(step.TimerRunning());

    announceFrom("127.0.0.20");
    announceFrom("127.0.0.3");
    WaitUntilHeard(2);
    // One tick that finds both reports them in address order.
    step.WaitForDetection();
    EXPECT_EQ(notifier.calls, (Calls{"ServerFound(127.0.0.3)", "ServerFound(127.0.0.20)"}));

    // The loop runs ticks until the listener's end produces LocateDone. Servers already reported
    // are not reported again.
    ASSERT_TRUE(runLoopUntil([&] { return notifier.HeardDone(); }, 5s));
    EXPECT_EQ(notifier.calls, (Calls{"ServerFound(127.0.0.3)", "ServerFound(127.0.0.20)", "LocateDone"}));
    EXPECT_EQ(step.GetServers()->size(), 2u);
    EXPECT_FALSE(step.Searching());
    EXPECT_FALSE(step.TimerRunning());
}

// The meter is started, then pulsed and told the progress on every tick;
// after the listener's end it is told the completion and finished on every
// tick until it ends the search itself, here at its second Finish.
TEST_F(LocateStep, WithAMeterDrivesItUntilItCallsDone)
{
    step.SetNotifier(&notifier);
    step.SetProgressMeter(&meter);
    step.SetMaxSeconds(1);
    int finishes = 0;
    // Done is called from the second Finish, so the step must keep ticking after the first one.
    meter.onFinish = [&] {
        if (++finishes == 2)
            meter.m_progressCallback->Done(true);
    };
    StartAndWaitForTheListener(true);
    // Locate handed the step itself to the meter as its progress callback.
    EXPECT_EQ(meter.m_progressCallback, static_cast<CAbstractProgressCallback*>(&step));
    announceFrom("127.0.0.7");
    announceFrom("127.0.0.8");

    ASSERT_TRUE(runLoopUntil([&] { return notifier.HeardDone(); }, 6s));
    EXPECT_EQ(notifier.calls, (Calls{"ServerFound(127.0.0.7)", "ServerFound(127.0.0.8)", "LocateDone"}));
    EXPECT_EQ(step.GetServers()->size(), 2u);

    const Calls& calls = meter.calls;
    ASSERT_GE(calls.size(), 3u);
    // Before any tick: Start with no parent, a range of 0 to 10, and position 0.
    EXPECT_EQ(Calls(calls.begin(), calls.begin() + 3), (Calls{"Start(null)", "SetRange(0,10)", "SetPosition(0)"}));
    std::vector<Calls> ticks;
    // Splits the remaining calls into ticks, each beginning with Pulse.
    for (size_t i = 3; i < calls.size(); ++i)
    {
        if (calls[i] == "Pulse")
            ticks.emplace_back();
        ASSERT_FALSE(ticks.empty()) << "a tick began with " << calls[i];
        ticks.back().push_back(calls[i]);
    }
    // A tick that met the listener holding the lock only pulsed.
    ticks.erase(std::remove(ticks.begin(), ticks.end(), Calls{"Pulse"}), ticks.end());
    ASSERT_GE(ticks.size(), 2u);
    const Calls completion = {message("IDS_SEARCH_COMPLETE", 2, "s"), "Finish"};
    int lastPosition = 0;
    for (size_t t = 0; t < ticks.size(); ++t)
    {
        const Calls& tick = ticks[t];
        // The last two ticks come after the listener's end: one whose Finish did nothing, and one
        // whose Finish called Done.
        const bool ending = t + 2 >= ticks.size();
        // A tick is Pulse, a progress message and a position; an ending tick adds the completion
        // message and Finish.
        ASSERT_EQ(tick.size(), ending ? 5u : 3u) << "tick " << t;
        const Calls progress = {message("IDS_SEARCH_IN_PROGRESS", 0, ""), message("IDS_SEARCH_IN_PROGRESS", 1, ""),
                                message("IDS_SEARCH_IN_PROGRESS", 2, "s")};
        // The message counts 0, 1 or 2 servers, with the plural suffix only for 2.
        EXPECT_NE(std::find(progress.begin(), progress.end(), tick[1]), progress.end()) << tick[1];
        const int position = std::stoi(tick[2].substr(std::string("SetPosition(").size()));
        EXPECT_GE(position, lastPosition);
        // The position never goes back, and with two servers it never exceeds 2.
        EXPECT_LE(position, 2);
        lastPosition = position;
        if (ending)
        {
            EXPECT_EQ(Calls(tick.begin() + 3, tick.end()), completion) << "tick " << t;
        }
    }

    // Done stopped the timer: nothing more reaches the meter.
    const size_t seen = calls.size();
    // 1.2 s with no end condition; any tick in that time would add calls.
    runLoopUntil([] { return false; }, 1200ms);
    EXPECT_EQ(calls.size(), seen);
    EXPECT_FALSE(step.TimerRunning());
}

TEST_F(LocateStep, ATickThatFindsTheListenerHoldingTheLockOnlyPulses)
{
    step.SetNotifier(&notifier);
    step.SetProgressMeter(&meter);
    StartAndWaitForTheListener(true);
    announceFrom("127.0.0.7");
    WaitUntilHeard(1);

    meter.calls.clear();
    // Holding mux as the listener does, so the tick cannot read the table.
    step.Search()->mux.Lock();
    step.WaitForDetection();
    step.Search()->mux.Unlock();
    EXPECT_EQ(meter.calls, Calls{"Pulse"});
    // Nothing is reported while the lock is held; the record waits for a later tick.
    EXPECT_TRUE(notifier.calls.empty());

    // Ends the search, so that the listener does not outlive the fixture.
    step.Done(true);
}

TEST_F(LocateStep, ASecondLocateWhileSearchingChangesNothing)
{
    step.SetMaxSeconds(30);
    StartAndWaitForTheListener();
    CServerInfo* const search = step.Search();

    const auto start = std::chrono::steady_clock::now();
    // Both calls return within a second and keep the same search, even the waiting call, while a
    // 30-second search runs.
    step.Locate(false, false, nullptr);
    step.Locate(true, false, nullptr);
    EXPECT_LT(secondsSince(start), 1.0);
    EXPECT_EQ(step.Search(), search);
    EXPECT_TRUE(step.Searching());

    step.Done(true);
}

TEST_F(LocateStep, DoneWaitingStopsTheListenerAndKeepsWhatItHeard)
{
    step.SetNotifier(&notifier);
    step.SetMaxSeconds(30);
    StartAndWaitForTheListener();
    announceFrom("127.0.0.6");
    announceFrom("127.0.0.5");
    WaitUntilHeard(2);

    const auto start = std::chrono::steady_clock::now();
    // Stops the 30-second listener and waits for it, well within 5 s.
    step.Done(true);
    EXPECT_LT(secondsSince(start), 5.0);
    EXPECT_TRUE(portFree());
    EXPECT_FALSE(step.Searching());
    EXPECT_FALSE(step.TimerRunning());
    ASSERT_EQ(step.GetServers()->size(), 2u);
    EXPECT_EQ(step.GetServers()->begin()->first, loopback(5));
    // No tick ran, so Done tells only LocateDone, with no ServerFound.
    EXPECT_EQ(notifier.calls, Calls{"LocateDone"});
}

TEST_F(LocateStep, DoneBeforeAnySearchOnlyTellsTheNotifier)
{
    step.SetNotifier(&notifier);
    step.Done(false);
    EXPECT_TRUE(step.GetServers()->empty());
    EXPECT_EQ(notifier.calls, Calls{"LocateDone"});
}

// Done(false) leaves the listener to end alone; the next search waits for
// it, so that the port is free for the new listener.
TEST_F(LocateStep, ANewSearchAfterDoneWithoutWaitingHearsTheNetwork)
{
    step.SetMaxSeconds(30);
    StartAndWaitForTheListener();
    step.Done(false);

    step.SetMaxSeconds(1);
    std::thread sender([] {
        std::this_thread::sleep_for(300ms);
        if (waitFor(portBound, 5s))
            announceFrom("127.0.0.9");
    });
    step.Locate(true, false, nullptr);
    sender.join();
    EXPECT_EQ(step.GetServers()->count(loopback(9)), 1u);
}

TEST(LocateStepLifetime, DestroyingItDuringASearchStopsAndWaitsForTheListener)
{
    auto step = std::make_unique<CLocateDeviceStep>();
    step->SetMaxSeconds(30);
    step->Locate(false, false, nullptr);
    ASSERT_TRUE(waitFor(portBound, 5s));
    announceFrom("127.0.0.7");

    // The destructor stops the search and waits for the listener, so the port is free right
    // afterwards.
    step.reset();
    EXPECT_TRUE(portFree());
}

TEST(LocateStepLifetime, DestroyingItAfterDoneWithoutWaitingWaitsForTheListener)
{
    auto step = std::make_unique<CLocateDeviceStep>();
    step->SetMaxSeconds(30);
    step->Locate(false, false, nullptr);
    ASSERT_TRUE(waitFor(portBound, 5s));
    // The listener is left to end alone; destroying the step must still wait for it.
    step->Done(false);
    step.reset();
    EXPECT_TRUE(portFree());
}
