/*
 * Runs once on the worker thread, at "startupworker": registers the session proxy with the worker
 * facade, then an authentication mediator given the user-interface event handler.
 */
#include "wizard/framework/mvc/command/StartupWorkerCommand.h"

#include "common/framework/MVC/facade/IFacade.h"
#include "common/framework/MVC/notification/INotification.h"
#include "wizard/framework/mvc/facade/WorkerThreadFacade.h"
#include "wizard/framework/mvc/mediator/AuthenticationMediator.h"
#include "wizard/framework/mvc/proxy/SessionProxy.h"

#include <wx/event.h>

const std::string StartupWorkerCommand::name = "startupworker";

void StartupWorkerCommand::execute(INotification* notification)
{
    SessionProxy* session = new SessionProxy();
    session->initialize(WorkerThreadFacade::key);
    getFacade()->registerProxy(session);

    // The first parameter is the handler the WorkerThread was built with, sent by Entry's startup
    // notification.
    const auto* handler = static_cast<const wxEvtHandler*>(notification->getParam1());
    getFacade()->registerMediator(new AuthenticationMediator(handler));
}

bool StartupWorkerCommand::checkAbort() const
{
    return true;
}

void StartupWorkerCommand::onStorageAvailabilityFailure() const
{
}
