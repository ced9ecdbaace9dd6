/*
 * Relays requests and results on the worker thread. Each of the two request notifications carries
 * a heap DTO in param1. The mediator takes that DTO, passes it by reference to the worker facade's
 * SessionProxy, then frees it. Each of the four result notifications is cloned and posted to the
 * user-interface event handler. The handler pointer is fixed at construction; with none, results
 * are dropped.
 */
#include "wizard/framework/mvc/mediator/AuthenticationMediator.h"

#include "common/framework/MVC/facade/Facade.h"
#include "common/framework/MVC/notification/INotification.h"
#include "wizard/EventHandler.h"
#include "wizard/framework/mvc/DTO/StashwellDTO.h"
#include "wizard/framework/mvc/DTO/UserCredentialsDTO.h"
#include "wizard/framework/mvc/facade/WorkerThreadFacade.h"
#include "wizard/framework/mvc/proxy/SessionProxy.h"

#include <memory>

const std::string AuthenticationMediator::Name = "AuthenticationMediator";

AuthenticationMediator::AuthenticationMediator(const wxEvtHandler* handler) : m_handler(handler)
{
}

const std::string& AuthenticationMediator::getName() const
{
    return Name;
}

StringVector AuthenticationMediator::listNotificationInterests() const
{
    return {"GetAuthentication", "AuthenticationSuccess", "AuthenticationFailure",
            "SetStashwell",      "StashwellSuccess",      "StashwellFailure"};
}

SessionProxy* AuthenticationMediator::GetSessionProxy() const
{
    IFacade* facade = Facade::getInstance(WorkerThreadFacade::key);
    // The proxy is looked up on each call, not cached. The result is null when the worker facade
    // is missing or the retrieved proxy is not a SessionProxy.
    return facade != nullptr ? dynamic_cast<SessionProxy*>(facade->retrieveProxy(SessionProxy::name)) : nullptr;
}

void AuthenticationMediator::postToUserInterface(const INotification* notification) const
{
    if (m_handler == nullptr)
        return;
    // The notification need not outlive this call, while the event is handled later on the other
    // thread. So the event carries a clone as its client data.
    wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, EventHandler::WorkerEventId);
    event.SetClientData(notification->clone());
    // Thread-safe: the toolkit queues its own copy and wakes the UI thread.
    const_cast<wxEvtHandler*>(m_handler)->AddPendingEvent(event);
}

void AuthenticationMediator::handleNotification(INotification* notification) noexcept
{
    const std::string name = notification->getName();
    if (name == "GetAuthentication")
    {
        // The unique_ptr frees the request's DTO when this branch ends; the proxy only works on a
        // reference to it.
        std::unique_ptr<const UserCredentialsDTO> credentials(
            static_cast<const UserCredentialsDTO*>(notification->getParam1()));
        GetSessionProxy()->GetAuthentication(*credentials);
    }
    else if (name == "AuthenticationSuccess" || name == "AuthenticationFailure" || name == "StashwellSuccess" ||
             name == "StashwellFailure")
    {
        postToUserInterface(notification);
    }
    else if (name == "SetStashwell")
    {
        std::unique_ptr<const StashwellDTO> setting(static_cast<const StashwellDTO*>(notification->getParam1()));
        GetSessionProxy()->SetStashwell(*setting);
    }
}
