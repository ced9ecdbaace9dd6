#include "wizard/EventHandler.h"
#include "wizard/framework/mvc/DTO/StashwellDTO.h"
#include "wizard/framework/mvc/DTO/UserCredentialsDTO.h"
#include "wizard/framework/mvc/facade/ApplicationFacade.h"
#include "wizard/framework/mvc/facade/WorkerThreadFacade.h"
#include "wizard/framework/mvc/mediator/AuthenticationMediator.h"
#include "wizard/framework/mvc/proxy/NestrelProxy.h"

#include "common/framework/MVC/mediator/Mediator.h"
#include "common/framework/MVC/notification/Notification.h"
#include "common/QuenlorException.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/utils.h>

#include <sys/resource.h>

#include <chrono>
#include <string>
#include <vector>

namespace
{
// Records each result that reaches the user-interface facade.
class ResultRecorder : public Mediator
{
public:
    struct Result
    {
        std::string name;
        const void* param1;
        const void* param2;
    };

    const std::string& getName() const override
    {
        static const std::string name = "ResultRecorder";
        return name;
    }
    StringVector listNotificationInterests() const override
    {
        return {"AuthenticationSuccess", "AuthenticationFailure", "StashwellSuccess", "StashwellFailure"};
    }
    void handleNotification(INotification* notification) override
    {
        results.push_back({notification->getName(), notification->getParam1(), notification->getParam2()});
    }

    std::vector<Result> results;
};

// The user-interface facade of a test, with NestrelProxy and a recorder.
class TestApplicationFacade : public ApplicationFacade
{
public:
    void Initialize() override {}
};

// Runs the toolkit's event loop until done() holds or the time is up.
template <class Done>
bool pumpUntil(Done done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        wxTheApp->ProcessPendingEvents();
        wxMilliSleep(10);
    }
    return true;
}

// Exposes the callback that the proxy hands to its event handler.
class TestNestrelProxy : public NestrelProxy
{
public:
    using NestrelProxy::callback;
};

struct Relay
{
    Relay()
    {
        facade = new TestApplicationFacade();
        recorder = new ResultRecorder();
        facade->registerMediator(recorder);
        proxy = new TestNestrelProxy();
        proxy->initialize(ApplicationFacade::key);
        facade->registerProxy(proxy);
    }

    TestApplicationFacade* facade;
    ResultRecorder* recorder;
    TestNestrelProxy* proxy;
};

// The worker thread lives until the process ends, so one relay serves all tests.
Relay& relay()
{
    static Relay* instance = new Relay();
    return *instance;
}

void deleteResult(const ResultRecorder::Result& result)
{
    // Failures carry an error copy or null; successes a backup state.
    if (result.name == "AuthenticationSuccess" || result.name == "StashwellSuccess")
        delete static_cast<const StashwellDTO*>(result.param1);
    else
        delete static_cast<const QuenlorException*>(result.param1);
}
}

TEST(Relay, WorkerRegistersItsParticipantsBeforeTheFirstRequest)
{
    relay();
    ASSERT_TRUE(pumpUntil([] { return Facade::getInstance(WorkerThreadFacade::key) != nullptr; },
                          std::chrono::seconds(5)));
    // The first request finds the mediator in place: it is answered.
    UserCredentialsDTO credentials;
    relay().proxy->GetAuthentication(credentials);
    EXPECT_TRUE(relay().proxy->BackgroundTaskRunning());
    ASSERT_TRUE(pumpUntil([] { return relay().recorder->results.size() == 1; }, std::chrono::seconds(30)));
    EXPECT_EQ(relay().recorder->results[0].name, "AuthenticationFailure");
    for (const auto& result : relay().recorder->results)
        deleteResult(result);
    relay().recorder->results.clear();
}

TEST(Relay, RequestsQueuedTogetherAreAnsweredInQueueOrder)
{
    relay();
    UserCredentialsDTO credentials;
    StashwellDTO setting;
    relay().proxy->SetStashwell(setting);
    relay().proxy->GetAuthentication(credentials);
    relay().proxy->SetStashwell(setting);

    ASSERT_TRUE(pumpUntil([] { return relay().recorder->results.size() == 3; }, std::chrono::seconds(60)));
    const auto& results = relay().recorder->results;
    EXPECT_EQ(results[0].name, "StashwellFailure");
    EXPECT_EQ(results[1].name, "AuthenticationFailure");
    EXPECT_EQ(results[2].name, "StashwellFailure");
    for (const auto& result : results)
        deleteResult(result);
    relay().recorder->results.clear();
}

TEST(Relay, RequestQueuedWhileTheWorkerSleepsIsTakenWithinASecond)
{
    relay();
    // Let the worker find its queue empty and fall asleep.
    wxMilliSleep(1200);
    StashwellDTO setting;
    const auto queued = std::chrono::steady_clock::now();
    relay().proxy->SetStashwell(setting);
    ASSERT_TRUE(pumpUntil([] { return relay().recorder->results.size() == 1; }, std::chrono::seconds(30)));
    // Generous: the answer itself takes time; the sleep alone is at most 1 s.
    EXPECT_LT(std::chrono::steady_clock::now() - queued, std::chrono::seconds(10));
    deleteResult(relay().recorder->results[0]);
    relay().recorder->results.clear();
}

TEST(Relay, EventHandlerPassesTheCopyToTheProxyAndFreesIt)
{
    relay();
    int payload = 7;
    std::string text = "base";
    // A handler built on the proxy's own callback, as the proxy builds it.
    EventHandler probeHandler(&relay().proxy->callback);
    wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, EventHandler::WorkerEventId);
    event.SetClientData(new Notification("StashwellSuccess", &payload, text.c_str()));
    probeHandler.AddPendingEvent(event);

    ASSERT_TRUE(pumpUntil([] { return relay().recorder->results.size() == 1; }, std::chrono::seconds(5)));
    const auto& result = relay().recorder->results[0];
    EXPECT_EQ(result.name, "StashwellSuccess");
    EXPECT_EQ(result.param1, &payload);
    EXPECT_EQ(result.param2, text.c_str());
    relay().recorder->results.clear();
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(RelayDeathTest, WithoutAWorkerARequestFailsAtOnce)
{
    // A child whose address space cannot hold another thread's stack.
    EXPECT_EXIT(
        {
            rlimit limit{};
            getrlimit(RLIMIT_AS, &limit);
            FILE* status = fopen("/proc/self/statm", "r");
            unsigned long pages = 0;
            if (status == nullptr || fscanf(status, "%lu", &pages) != 1)
                _exit(3);
            fclose(status);
            limit.rlim_cur = pages * sysconf(_SC_PAGESIZE) + 4 * 1024 * 1024;
            setrlimit(RLIMIT_AS, &limit);

            Relay local;
            UserCredentialsDTO credentials;
            local.proxy->GetAuthentication(credentials);
            const bool answered = pumpUntil([&] { return local.recorder->results.size() == 1; },
                                            std::chrono::seconds(5));
            const bool failure = answered && local.recorder->results[0].name == "AuthenticationFailure" &&
                                 local.recorder->results[0].param1 == nullptr;
            _exit(failure ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "Can't create thread!");
}
#endif
