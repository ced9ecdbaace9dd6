/*
 * Runs the worker facade on its own thread and feeds it the requests the user-interface thread
 * queues, one at a time in arrival order, with the queue guarded by a critical section.
 */
#include "wizard/WorkerThread.h"

#include "wizard/framework/mvc/command/StartupWorkerCommand.h"
#include "wizard/framework/mvc/facade/WorkerThreadFacade.h"

#include <memory>

WorkerThread::WorkerThread(wxEvtHandler* handler)
    : wxThread(wxTHREAD_DETACHED), m_handler(handler), m_facade(nullptr)
{
}

void WorkerThread::AddNotification(std::string name, const void* param1, const void* param2)
{
    // The request is built before the lock is taken, so the lock covers only the push; Entry frees
    // it after delivery.
    Request* request = new Request{std::move(name), param1, param2};
    wxCriticalSectionLocker lock(m_critsectNotifications);
    m_notificationList.push_back(request);
}

void WorkerThread::OnExit()
{
}

wxThread::ExitCode WorkerThread::Entry()
{
    m_facade = new WorkerThreadFacade();
    m_facade->Initialize();
    // The handler travels as the first parameter so that the startup command can pass it on.
    m_facade->sendNotification(StartupWorkerCommand::name, m_handler, nullptr);

    for (;;)
    {
        // Ownership passes to the unique_ptr once the request is popped, so it is freed after
        // delivery even if sendNotification throws.
        std::unique_ptr<Request> request;
        {
            wxCriticalSectionLocker lock(m_critsectNotifications);
            if (!m_notificationList.empty())
            {
                request.reset(m_notificationList.front());
                m_notificationList.pop_front();
            }
        }
        // On an empty queue the thread sleeps a second, so a new request may wait up to that long.
        if (!request)
        {
            wxThread::Sleep(1000);
            continue;
        }
        // Delivery runs outside the lock, so requests can still be queued while this one is
        // handled.
        m_facade->sendNotification(request->name, request->param1, request->param2);
    }
}
