#pragma once

#include <wx/thread.h>

#include <deque>
#include <string>

class Facade;
class wxEvtHandler;

// The one worker thread: runs the worker facade and delivers the queued
// requests on it one at a time, in queue order, looking at the queue again
// 1000 ms after finding it empty. Detached; it runs until the process ends.
class WorkerThread : public wxThread
{
public:
    explicit WorkerThread(wxEvtHandler* handler);

    // User-interface thread: appends a request. The worker is not woken.
    void AddNotification(std::string name, const void* param1, const void* param2);

protected:
    void OnExit() override;
    ExitCode Entry() override;

    struct Request
    {
        std::string name;
        const void* param1;
        const void* param2;
    };

    wxEvtHandler* m_handler;
    std::deque<Request*> m_notificationList;
    wxCriticalSection m_critsectNotifications;
    Facade* m_facade;
};
