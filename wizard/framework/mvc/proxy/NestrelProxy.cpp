/*
 * Bridges the wizard to a worker thread that it starts at registration. A request clones its
 * argument and hands the clone to the worker's queue. When no worker runs, it frees the clone and
 * posts the matching failure to the event handler itself. Results come back through the event
 * handler, which calls onWorkerThreadEvent through the connected callback. They are then sent
 * again as notifications on this proxy's facade.
 */
#include "wizard/framework/mvc/proxy/NestrelProxy.h"

#include "common/framework/MVC/notification/Notification.h"
#include "wizard/EventHandler.h"
#include "wizard/WorkerThread.h"
#include "wizard/framework/mvc/DTO/StashwellDTO.h"
#include "wizard/framework/mvc/DTO/UserCredentialsDTO.h"

#include <wx/log.h>

const std::string NestrelProxy::name = "NestrelProxy";

namespace
{
// The worker and the event handler are shared file-wide and are set by onRegister.
WorkerThread* g_thread = nullptr;
EventHandler* g_eventHandler = nullptr;
// False when the system refused to create the worker thread.
bool g_threadRunning = false;
}

NestrelProxy::NestrelProxy() : callbackId(0), m_backgroundTaskRunning(false)
{
    g_thread = nullptr;
    // The callback is connected at construction, so it already targets this proxy when onRegister
    // hands it to the event handler. The destructor disconnects it.
    callbackId = callback.connectCallback(this, &NestrelProxy::onWorkerThreadEvent);
}

NestrelProxy::~NestrelProxy()
{
    callback.disconnectCallback(callbackId);
}

std::string NestrelProxy::getName()
{
    return name;
}

void NestrelProxy::onRegister()
{
    g_eventHandler = new EventHandler(&callback);
    g_thread = new WorkerThread(g_eventHandler);
    // Create(0) uses the default stack size. The flag is set only when creation succeeds, so
    // requests are queued only for a thread that really exists.
    if (g_thread->Create(0) == wxTHREAD_NO_ERROR)
    {
        g_threadRunning = true;
        g_thread->Run();
    }
    else
    {
        wxLogError("Can't create thread!");
    }
}

void NestrelProxy::queueRequest(const std::string& request, const std::string& failure, const void* param1)
{
    if (g_threadRunning)
    {
        // The worker takes ownership of the clone; param2 is null for every request.
        g_thread->AddNotification(request, param1, nullptr);
        return;
    }
    // Freed here: no worker will take the copy.
    if (request == "GetAuthentication")
        delete static_cast<const UserCredentialsDTO*>(param1);
    else
        delete static_cast<const StashwellDTO*>(param1);
    if (g_eventHandler == nullptr)
        return;
    // The failure is posted as a new notification with null parameters. WizardMediator shows it as
    // the generic unexpected-error message.
    wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, EventHandler::WorkerEventId);
    event.SetClientData(new Notification(failure, nullptr, nullptr));
    g_eventHandler->AddPendingEvent(event);
}

void NestrelProxy::GetAuthentication(const UserCredentialsDTO& userCredentials)
{
    // The flag is set before queueing, so it is up even when a failure is posted at once.
    // WizardMediator clears it when the result arrives.
    m_backgroundTaskRunning = true;
    queueRequest("GetAuthentication", "AuthenticationFailure", userCredentials.clone());
}

void NestrelProxy::SetStashwell(const StashwellDTO& setting)
{
    m_backgroundTaskRunning = true;
    queueRequest("SetStashwell", "StashwellFailure", setting.clone());
}

bool NestrelProxy::BackgroundTaskRunning() const
{
    return m_backgroundTaskRunning;
}

void NestrelProxy::BackgroundTaskRunning(bool running)
{
    m_backgroundTaskRunning = running;
}

void NestrelProxy::onWorkerThreadEvent(const INotification* notification)
{
    // Re-sends the name and both parameters unchanged, so ownership of param1 passes on to the
    // user-interface receivers.
    sendNotification(notification->getName(), notification->getParam1(), notification->getParam2());
}
