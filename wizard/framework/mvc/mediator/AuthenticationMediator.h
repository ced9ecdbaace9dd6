#pragma once

#include "common/framework/MVC/mediator/Mediator.h"
#include "common/framework/callback/Callback.h"

#include <string>

class SessionProxy;
class wxEvtHandler;

// Worker side of the relay: hands requests to SessionProxy and posts each
// result, as a notification copy, to the user-interface event handler.
class AuthenticationMediator : public Mediator
{
public:
    static const std::string Name;

    explicit AuthenticationMediator(const wxEvtHandler* handler);

    const std::string& getName() const override;
    StringVector listNotificationInterests() const override;
    void handleNotification(INotification* notification) noexcept override;

    // The proxy "SessionProxy" of the facade "WorkerThreadFacade".
    SessionProxy* GetSessionProxy() const;

protected:
    // Posts a copy of the notification to the user-interface thread.
    void postToUserInterface(const INotification* notification) const;

    Callback successCallback;
    Callback failureCallback;
    int successId = 0;
    int failureId = 0;
    const wxEvtHandler* m_handler;
};
