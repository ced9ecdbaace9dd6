#include "wizard/framework/mvc/command/StartupCommand.h"

#include "wizard/framework/mvc/facade/ApplicationFacade.h"
#include "wizard/framework/mvc/mediator/WizardMediator.h"
#include "wizard/framework/mvc/proxy/DiscoveryProxy.h"
#include "wizard/framework/mvc/proxy/NestrelProxy.h"
#include "wizard/framework/mvc/proxy/UserProxy.h"

#include "common/framework/MVC/facade/IFacade.h"

#include <curl/curl.h>

const std::string StartupCommand::name = "startup";

void StartupCommand::execute(INotification*)
{
    // Before any thread exists: libcurl's global set-up is not thread-safe.
    curl_global_init(CURL_GLOBAL_ALL);

    // The search ends before the worker thread starts, and the wizard is
    // built only once the lists it offers are known.
    DiscoveryProxy* discovery = new DiscoveryProxy();
    discovery->initialize(ApplicationFacade::key);
    getFacade()->registerProxy(discovery);

    NestrelProxy* nestrel = new NestrelProxy();
    nestrel->initialize(ApplicationFacade::key);
    getFacade()->registerProxy(nestrel);

    UserProxy* users = new UserProxy();
    users->initialize(ApplicationFacade::key);
    getFacade()->registerProxy(users);

    WizardMediator* mediator = new WizardMediator();
    getFacade()->registerMediator(mediator);
    mediator->ShowMainUI();
}

bool StartupCommand::checkAbort() const
{
    return true;
}

void StartupCommand::onStorageAvailabilityFailure() const
{
}
