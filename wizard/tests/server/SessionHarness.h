#pragma once

// A SessionProxy that the test makes and calls on its own thread, on a facade
// of its own, and the results the session sends there in order:
//
//   SessionHarness harness(new SessionProxy());   // the facade owns the proxy
//   harness.session->GetAuthentication(credentials);
//   harness.recorder->names, harness.recorder->params   // param1 is the test's to delete

#include "wizard/framework/mvc/proxy/SessionProxy.h"

#include "common/framework/MVC/facade/Facade.h"
#include "common/framework/MVC/mediator/Mediator.h"
#include "common/framework/MVC/notification/INotification.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class SessionFacade : public Facade
{
public:
    SessionFacade() : Facade(key) {}
    static inline const std::string key = "SessionHarness";

protected:
    const std::string& getKey() const override { return key; }
};

class SessionResults : public Mediator
{
public:
    const std::string& getName() const override
    {
        static const std::string name = "SessionResults";
        return name;
    }
    StringVector listNotificationInterests() const override
    {
        return {"AuthenticationSuccess", "AuthenticationFailure", "StashwellSuccess", "StashwellFailure"};
    }
    void handleNotification(INotification* notification) override
    {
        names.push_back(notification->getName());
        params.push_back({notification->getParam1(), notification->getParam2()});
    }
    std::vector<std::string> names;
    std::vector<std::pair<const void*, const void*>> params;
};

struct SessionHarness
{
    explicit SessionHarness(SessionProxy* proxy)
        : facade(new SessionFacade()), recorder(new SessionResults()), session(proxy)
    {
        // The facade owns and deletes the participants.
        facade->registerMediator(recorder);
        session->initialize(SessionFacade::key);
        facade->registerProxy(session);
    }

    std::unique_ptr<SessionFacade> facade;
    SessionResults* recorder;
    SessionProxy* session;
};
