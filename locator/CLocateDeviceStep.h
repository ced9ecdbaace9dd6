#pragma once

#include "locator/CAbstractDeviceChooser.h"
#include "locator/CAbstractProgressCallback.h"
#include "locator/CServerInfo.h"

#include <wx/event.h>
#include <wx/thread.h>
#include <wx/timer.h>

#include <map>

class CAbstractLocateNotifier;
class CAbstractProgressMeter;
class wxWindow;

// Runs one search for servers at a time, with a listener thread per search.
// Either Locate waits for the search's end, or it returns at once and a
// 500 ms timer follows the search, driving the optional progress meter and
// notifier, until Done takes the results. Every operation runs on the
// user-interface thread; the timer mode needs the toolkit's event loop.
class CLocateDeviceStep : public wxEvtHandler, public CAbstractProgressCallback
{
public:
    CLocateDeviceStep();
    // Stops a running listener and waits for its end before freeing anything.
    ~CLocateDeviceStep() override;

    CLocateDeviceStep(const CLocateDeviceStep&) = delete;
    CLocateDeviceStep& operator=(const CLocateDeviceStep&) = delete;

    // These take effect at the next Locate.
    void SetMaxSeconds(int seconds);
    // 0 (lowest) to 100 (highest), the toolkit's scale.
    void SetThreadPriority(unsigned int priority);
    void SetProgressMeter(CAbstractProgressMeter* meter);
    void SetNotifier(CAbstractLocateNotifier* notifier);

    // Starts a search unless one runs. With bWait, returns once it has ended
    // and its results are in GetServers(): after more than the search length
    // and at most one second more, or about 20 seconds when port 1234 stays
    // taken. bWait with bShowProgress, or bShowProgress without a meter, is a
    // programming error.
    void Locate(bool bWait, bool bShowProgress, wxWindow* parent);

    // Ends the current search and takes its results (with bWait, after its
    // listener has ended), then tells the notifier.
    void Done(bool bWait) override;

    // The last completed search's servers, ascending by address.
    std::map<unsigned int, CServerInfo::CServer>* GetServers();

    // Hands the last search's table to chooser and answers its choice. Only
    // while no search runs.
    UserChoice ChooseDevice(CAbstractDeviceChooser* chooser);

protected:
    void OnTimer(wxTimerEvent& event);
    // One tick of the timer mode.
    void WaitForDetection();

    wxCriticalSection m_cs;
    int m_do_locate;
    CServerInfo* m_serverInfo;
    std::map<unsigned int, CServerInfo::CServer> m_mapServers;
    int m_maxSeconds;
    wxMutex* m_pmutex;
    wxCondition* m_pcondition;
    wxTimer m_timerIdleWakeUp;
    unsigned int m_priority;
    CAbstractProgressMeter* m_progressMeter;
    CAbstractLocateNotifier* m_notifier;

private:
    // Whether the current search's listener has signalled its end.
    bool ListenerFinished();
    void WaitForListener();
    // Frees the search state once its listener has finished.
    void FreeSearch();
    void FreeEndSignal();

    wxDECLARE_EVENT_TABLE();
};
