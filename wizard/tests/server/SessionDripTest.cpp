// A central service that drips its answer, faster than the low-speed limit
// but slower than any patience: the session's login ends with the stalled
// transfer's failure once its client's low-speed time has passed in all.
// The session here has a time of two seconds in place of the wizard's 300.

#include "wizard/framework/mvc/DTO/StashwellDTO.h"
#include "wizard/framework/mvc/DTO/UserCredentialsDTO.h"
#include "wizard/framework/mvc/proxy/SessionProxy.h"

#include "common/QuenlorException.h"
#include "common/framework/MVC/facade/Facade.h"
#include "common/framework/MVC/mediator/Mediator.h"
#include "common/framework/MVC/notification/INotification.h"

#include "NestrelSim.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
class DripFacade : public Facade
{
public:
    DripFacade() : Facade(key) {}
    static const std::string key;

protected:
    const std::string& getKey() const override { return key; }
};
const std::string DripFacade::key = "SessionDripTest";

// The failures that reach the facade: their names and copies of their errors.
class FailureRecorder : public Mediator
{
public:
    const std::string& getName() const override
    {
        static const std::string name = "FailureRecorder";
        return name;
    }
    StringVector listNotificationInterests() const override
    {
        return {"AuthenticationSuccess", "AuthenticationFailure", "StashwellSuccess", "StashwellFailure"};
    }
    void handleNotification(INotification* notification) override
    {
        names.push_back(notification->getName());
        const bool failure = names.back() == "AuthenticationFailure" || names.back() == "StashwellFailure";
        if (failure)
            errors.emplace_back(static_cast<const QuenlorException*>(notification->getParam1()));
        else
            delete static_cast<const StashwellDTO*>(notification->getParam1());
    }
    std::vector<std::string> names;
    std::vector<std::unique_ptr<const QuenlorException>> errors;
};

class QuickSession : public SessionProxy
{
public:
    QuickSession() : SessionProxy(2) {}
};

UserCredentialsDTO administrator()
{
    UserCredentialsDTO credentials;
    credentials.nestrelName = "nas1";
    credentials.username = "admin";
    credentials.password = "Adm1n-Pw";
    return credentials;
}
}

TEST(SessionDrip, LoginEndsWithTheStalledTransfersFailure)
{
    curl_global_init(CURL_GLOBAL_ALL);
    testpeer::NestrelSim sim({"admin:Adm1n-Pw:admin"});
    const testfiles::SettingsFile settings("[Domain]\nDomain=" + sim.domain() + "\n");
    // The facade owns and deletes the participants.
    const std::unique_ptr<DripFacade> facade(new DripFacade());
    auto* recorder = new FailureRecorder();
    facade->registerMediator(recorder);
    auto* session = new QuickSession();
    session->initialize(DripFacade::key);
    facade->registerProxy(session);

    // The central service's answer, three bytes every tenth of a second:
    // 30 a second, above the low-speed limit of 10, for about five seconds.
    sim.setFaults(R"({"central": {"kind": "pieces", "size": 3, "pause": 0.1}})");
    session->GetAuthentication(administrator());

    ASSERT_EQ(recorder->names, std::vector<std::string>{"AuthenticationFailure"});
    ASSERT_NE(recorder->errors.at(0), nullptr);
    EXPECT_EQ(recorder->errors[0]->GetError(), QuenlorException::CurlError);
    EXPECT_EQ(recorder->errors[0]->GetNativeError(), CURLE_OPERATION_TIMEDOUT);
    EXPECT_STREQ(recorder->errors[0]->what(), "Timeout was reached");
}
