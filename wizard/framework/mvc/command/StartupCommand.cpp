#include "wizard/framework/mvc/command/StartupCommand.h"

#include "wizard/framework/mvc/facade/ApplicationFacade.h"
#include "wizard/framework/mvc/proxy/NestrelProxy.h"

#include "common/framework/MVC/facade/IFacade.h"

#include <curl/curl.h>

const std::string StartupCommand::name = "startup";

void StartupCommand::execute(INotification*)
{
    // Before any thread exists: libcurl's global set-up is not thread-safe.
    curl_global_init(CURL_GLOBAL_ALL);

    NestrelProxy* nestrel = new NestrelProxy();
    nestrel->initialize(ApplicationFacade::key);
    getFacade()->registerProxy(nestrel);
}

bool StartupCommand::checkAbort() const
{
    return true;
}

void StartupCommand::onStorageAvailabilityFailure() const
{
}
