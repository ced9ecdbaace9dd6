#pragma once

// A SessionProxy that the test makes and calls on its own thread, on a facade
// of its own, and the results the session sends there in order:
//
//   SessionHarness harness(new SessionProxy());   // the facade owns the proxy
//   harness.session->GetAuthentication(credentials);
//   harness.recorder->names(), harness.recorder->results   // the recorder owns param1

#include "wizard/framework/mvc/proxy/SessionProxy.h"
#include "wizard/tests/support/ResultRecorder.h"

#include "common/framework/MVC/facade/Facade.h"

#include <memory>
#include <string>

class SessionFacade : public Facade
{
public:
    SessionFacade() : Facade(key) {}
    static inline const std::string key = "SessionHarness";

protected:
    const std::string& getKey() const override { return key; }
};

struct SessionHarness
{
    explicit SessionHarness(SessionProxy* proxy)
        : facade(new SessionFacade()), recorder(new ResultRecorder(ResultRecorder::Param1::Owned)),
          session(proxy)
    {
        // The facade owns and deletes the participants.
        facade->registerMediator(recorder);
        session->initialize(SessionFacade::key);
        facade->registerProxy(session);
    }

    std::unique_ptr<SessionFacade> facade;
    ResultRecorder* recorder;
    SessionProxy* session;
};
