/*
 * Hands each worker event's client data, taken as an owned INotification, to the stored callback
 * with a null second argument, and deletes it once the callback returns.
 */
#include "wizard/EventHandler.h"

#include "common/framework/MVC/notification/INotification.h"
#include "common/framework/callback/ICallback.h"

#include <memory>

wxBEGIN_EVENT_TABLE(EventHandler, wxEvtHandler)
    EVT_MENU(EventHandler::WorkerEventId, EventHandler::OnWorkerEvent)
wxEND_EVENT_TABLE()

EventHandler::EventHandler(ICallback* callback) : m_callback(callback)
{
}

void EventHandler::OnWorkerEvent(wxCommandEvent& event)
{
    std::unique_ptr<INotification> notification(static_cast<INotification*>(event.GetClientData()));
    m_callback->callback(notification.get(), nullptr);
}
