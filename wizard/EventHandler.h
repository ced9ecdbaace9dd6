#pragma once

#include <wx/event.h>

class ICallback;

// Receives the worker's results on the user-interface thread: each arrives
// as a menu command event with id 9999 whose client data is a notification
// copy, which is passed to the callback and then deleted.
class EventHandler : public wxEvtHandler
{
public:
    static const int WorkerEventId = 9999;

    explicit EventHandler(ICallback* callback);

    void OnWorkerEvent(wxCommandEvent& event);

protected:
    ICallback* m_callback;

private:
    wxDECLARE_EVENT_TABLE();
};
