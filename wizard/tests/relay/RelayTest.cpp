#include "wizard/EventHandler.h"
#include "wizard/framework/mvc/DTO/StashwellDTO.h"
#include "wizard/framework/mvc/DTO/UserCredentialsDTO.h"
#include "wizard/framework/mvc/facade/ApplicationFacade.h"
#include "wizard/framework/mvc/facade/WorkerThreadFacade.h"
#include "wizard/framework/mvc/mediator/AuthenticationMediator.h"
#include "wizard/framework/mvc/mediator/WizardMediator.h"
#include "wizard/framework/mvc/proxy/NestrelProxy.h"
#include "wizard/tests/support/ResultRecorder.h"

#include "common/framework/MVC/notification/Notification.h"
#include "common/QuenlorException.h"
#include "common/linux/SystemAlert.h"

#include <gtest/gtest.h>

#include <curl/curl.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/utils.h>

#include <sys/resource.h>

#include <chrono>
#include <string>
#include <vector>

namespace
{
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
        // As start-up does, before the worker thread exists.
        curl_global_init(CURL_GLOBAL_ALL);
        facade = new TestApplicationFacade();
        // The tests hand results on to WizardMediator, or send ones never allocated.
        recorder = new ResultRecorder(ResultRecorder::Param1::Borrowed);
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
}

// The worker's order, its polling delay and "startupworker" before the first
// request are shown against the real session in wizard/tests/server.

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

// The first login of a run with the login service down: no server's address
// is known, so the message names the service at the domain of settings.ini.
TEST(Relay, LoginServiceDownIsReportedWithItsAddress)
{
    relay();
    UserCredentialsDTO credentials;
    credentials.username = "admin";
    credentials.password = "pw";
    relay().proxy->GetAuthentication(credentials);
    ASSERT_TRUE(pumpUntil([] { return relay().recorder->results.size() == 1; }, std::chrono::seconds(30)));
    const ResultRecorder::Result result = relay().recorder->results[0];
    relay().recorder->results.clear();
    ASSERT_EQ(result.name, "AuthenticationFailure");
    const auto* error = static_cast<const QuenlorException*>(result.param1);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetError(), QuenlorException::CurlError);
    EXPECT_EQ(error->GetNativeError(), CURLE_COULDNT_CONNECT) << error->what();
    ASSERT_NE(result.param2, nullptr);
    EXPECT_STREQ(static_cast<const char*>(result.param2), "");

    std::vector<wxString> shown;
    SetSystemAlertResponder([&shown](const SystemAlert& alert) {
        shown.push_back(alert.text);
        return 0;
    });
    // The mediator takes the error, as it does on the user-interface facade.
    WizardMediator mediator;
    Notification failure(result.name, result.param1, result.param2);
    mediator.handleNotification(&failure);
    SetSystemAlertResponder(nullptr);
    EXPECT_EQ(shown, std::vector<wxString>{"service not reached [unreachable.localhost:9]"});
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
