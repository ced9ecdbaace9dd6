#include "wizard/framework/mvc/command/StartupCommand.h"

#include <curl/curl.h>

const std::string StartupCommand::name = "startup";

void StartupCommand::execute(INotification*)
{
    // Before any thread exists: libcurl's global set-up is not thread-safe.
    curl_global_init(CURL_GLOBAL_ALL);
}

bool StartupCommand::checkAbort() const
{
    return true;
}

void StartupCommand::onStorageAvailabilityFailure() const
{
}
