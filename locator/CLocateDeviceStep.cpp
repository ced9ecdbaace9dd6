/*
 * Runs one server search at a time. Locate makes a fresh CServerInfo and a mutex and condition
 * pair, then starts a detached kpLocatorThread that fills the table and signals `finished` through
 * that pair when it exits. With bWait the call blocks on the condition. Without it, a repeating
 * timer drives WaitForDetection, which samples the table without blocking, reports new servers and
 * progress, and ends the search once `done` is set. Done takes the results into m_mapServers, but
 * the search state stays until the next Locate or the destructor has waited for the listener.
 */
#include "locator/CLocateDeviceStep.h"

#include "common/kpAssert.h"
#include "common/kpStringLoader.h"
#include "locator/CAbstractLocateNotifier.h"
#include "locator/CAbstractProgressMeter.h"
#include "locator/kpLocatorThread.h"

#include <vector>

namespace
{
// The servers already reported to the notifier in the current search.
std::map<unsigned int, CServerInfo::CServer> s_mapServers;

const int kTickMs = 500;
}

wxBEGIN_EVENT_TABLE(CLocateDeviceStep, wxEvtHandler)
    EVT_TIMER(wxID_ANY, CLocateDeviceStep::OnTimer)
wxEND_EVENT_TABLE()

CLocateDeviceStep::CLocateDeviceStep()
    : m_do_locate(0), m_serverInfo(nullptr), m_maxSeconds(10), m_pmutex(nullptr), m_pcondition(nullptr),
      m_priority(50), m_progressMeter(nullptr), m_notifier(nullptr)
{
}

CLocateDeviceStep::~CLocateDeviceStep()
{
    m_timerIdleWakeUp.Stop();
    // A listener that is still running uses m_serverInfo and the end signal, so it is asked to
    // stop and waited for before FreeSearch frees them.
    if (m_serverInfo != nullptr && !ListenerFinished())
    {
        {
            // `done` is written under `mux` because the listener reads it there on each pass of
            // its loop.
            wxMutexLocker lock(m_serverInfo->mux);
            m_serverInfo->done = 1;
        }
        WaitForListener();
    }
    FreeSearch();
}

void CLocateDeviceStep::SetMaxSeconds(int seconds)
{
    m_maxSeconds = seconds;
}

void CLocateDeviceStep::SetThreadPriority(unsigned int priority)
{
    m_priority = priority;
}

void CLocateDeviceStep::SetProgressMeter(CAbstractProgressMeter* meter)
{
    m_progressMeter = meter;
}

void CLocateDeviceStep::SetNotifier(CAbstractLocateNotifier* notifier)
{
    m_notifier = notifier;
}

std::map<unsigned int, CServerInfo::CServer>* CLocateDeviceStep::GetServers()
{
    return &m_mapServers;
}

UserChoice CLocateDeviceStep::ChooseDevice(CAbstractDeviceChooser* chooser)
{
    // While a search's state exists, the chooser gets that live table; otherwise it gets the copy
    // from the last completed search.
    chooser->m_mapServers = m_serverInfo != nullptr ? &m_serverInfo->servers : &m_mapServers;
    return chooser->DisplayList();
}

bool CLocateDeviceStep::ListenerFinished()
{
    // No end signal left means it was seen and freed already.
    if (m_pmutex == nullptr)
        return true;
    wxMutexLocker lock(*m_pmutex);
    // `finished` is read under the end-signal mutex, the same lock the listener's OnExit holds
    // when it sets it.
    return m_serverInfo->finished == 1;
}

void CLocateDeviceStep::WaitForListener()
{
    if (m_pmutex == nullptr)
        return;
    wxMutexLocker lock(*m_pmutex);
    // The loop skips the wait when `finished` is already 1, and it waits again after a wakeup that
    // arrives before it is set.
    while (m_serverInfo->finished != 1)
        m_pcondition->Wait();
}

void CLocateDeviceStep::FreeEndSignal()
{
    // The condition was built on the mutex, so it is deleted first.
    delete m_pcondition;
    m_pcondition = nullptr;
    delete m_pmutex;
    m_pmutex = nullptr;
}

void CLocateDeviceStep::FreeSearch()
{
    FreeEndSignal();
    delete m_serverInfo;
    m_serverInfo = nullptr;
}

void CLocateDeviceStep::Locate(bool bWait, bool bShowProgress, wxWindow* parent)
{
    KP_ASSERT(!(bWait && bShowProgress));
    KP_ASSERT(!bShowProgress || m_progressMeter != nullptr);

    if (m_do_locate == 1)
        return;

    // A search ended with Done(false) may still be between passes.
    if (m_serverInfo != nullptr)
        WaitForListener();

    // Clearing this lets the notifier hear each server again in the new search.
    s_mapServers.clear();

    if (bShowProgress && m_progressMeter != nullptr)
    {
        // The meter can end the search through this step's Done.
        m_progressMeter->m_progressCallback = this;
        m_progressMeter->Start(parent);
        m_progressMeter->SetRange(0, 10);
        m_progressMeter->SetPosition(0);
    }

    m_do_locate = 1;

    // The previous search's state is freed here: either its listener was waited for above, or
    // there was none.
    FreeSearch();
    m_serverInfo = new CServerInfo();
    // The length is copied into the shared state, so SetMaxSeconds affects only later searches.
    m_serverInfo->maxSeconds = m_maxSeconds;
    m_pmutex = new wxMutex();
    m_pcondition = new wxCondition(*m_pmutex);

    if (!bWait)
    {
        // Owning the timer routes its ticks to OnTimer through the event table.
        m_timerIdleWakeUp.SetOwner(this, wxID_ANY);
        m_timerIdleWakeUp.Start(kTickMs, wxTIMER_CONTINUOUS);
    }

    kpLocatorThread* thread = new kpLocatorThread(m_pmutex, m_pcondition);
    thread->m_searchInfo = m_serverInfo;
    bool running = false;
    if (thread->CreateResult() == wxTHREAD_NO_ERROR)
    {
        thread->SetPriority(m_priority);
        running = thread->Run() == wxTHREAD_NO_ERROR;
    }
    // With no listener, `done` and `finished` are set by hand, so waits return at once and the end
    // signal can be freed.
    if (!running)
    {
        // Never started, so it will not delete itself.
        delete thread;
        m_serverInfo->done = 1;
        m_serverInfo->finished = 1;
    }

    if (bWait)
    {
        WaitForListener();
        m_mapServers.clear();
        m_mapServers.insert(m_serverInfo->servers.begin(), m_serverInfo->servers.end());
        m_do_locate = 0;
        // With the mutex gone, ListenerFinished answers true, so neither the destructor nor the
        // next Locate waits. m_serverInfo is kept so ChooseDevice still sees its table.
        FreeEndSignal();
    }
}

void CLocateDeviceStep::OnTimer(wxTimerEvent& /*event*/)
{
    WaitForDetection();
}

void CLocateDeviceStep::WaitForDetection()
{
    if (m_serverInfo == nullptr)
        return;
    if (m_progressMeter != nullptr)
        m_progressMeter->Pulse();

    // The UI thread never blocks on the listener. While the table is held, the tick only pulses
    // and the next tick tries again.
    if (m_serverInfo->mux.TryLock() != wxMUTEX_NO_ERROR)
        return;
    const unsigned int count = static_cast<unsigned int>(m_serverInfo->servers.size());
    // `seconds` holds whole seconds as milliseconds; for example 3000 ms gives 3.
    const int elapsed = static_cast<int>(m_serverInfo->seconds.GetMilliseconds().GetValue() / 1000);
    // The listener sets `done` under `mux` only after it stops adding, so a tick that sees 1 also
    // sees the final table.
    const int done = m_serverInfo->done;
    std::vector<CServerInfo::CServer> found;
    for (const auto& entry : m_serverInfo->servers)
    {
        // `insert` succeeds only for an address not yet reported, so each server is collected once
        // per search. It is reported after the unlock, in ascending order.
        if (s_mapServers.insert(entry).second)
            found.push_back(entry.second);
    }
    m_serverInfo->mux.Unlock();

    // Example: a count of 1 gives "" and a count of 2 gives "s".
    const char* suffix = count > 1 ? "s" : "";
    if (m_progressMeter != nullptr)
    {
        m_progressMeter->SetMessage(
            kpStringLoader::FormatString("IDS_SEARCH_IN_PROGRESS", count, suffix).utf8_str().data());
        m_progressMeter->SetPosition(elapsed);
    }
    if (m_notifier != nullptr)
    {
        for (const CServerInfo::CServer& server : found)
            m_notifier->ServerFound(server);
    }
    // With a meter, the timer keeps ticking until Done is called; without one, the search is ended
    // here.
    if (done == 1)
    {
        if (m_progressMeter != nullptr)
        {
            m_progressMeter->SetMessage(
                kpStringLoader::FormatString("IDS_SEARCH_COMPLETE", count, suffix).utf8_str().data());
            m_progressMeter->Finish();
        }
        else
        {
            Done(false);
        }
    }
}

void CLocateDeviceStep::Done(bool bWait)
{
    wxCriticalSectionLocker inside(m_cs);
    m_timerIdleWakeUp.Stop();

    // `done` is set only for a running search; otherwise only the copy below is taken.
    if (m_do_locate == 1 && m_serverInfo != nullptr)
    {
        {
            wxMutexLocker lock(m_serverInfo->mux);
            m_serverInfo->done = 1;
        }
        // Without a wait, the listener stops at its next pass, and its end signal is kept.
        if (bWait)
            WaitForListener();
    }

    if (m_serverInfo != nullptr)
    {
        wxMutexLocker lock(m_serverInfo->mux);
        // This copy is made under `mux` because a listener may still be adding to the table.
        m_mapServers.clear();
        m_mapServers.insert(m_serverInfo->servers.begin(), m_serverInfo->servers.end());
    }

    m_do_locate = 0;

    if (m_notifier != nullptr)
        m_notifier->LocateDone();

    // The end signal is freed only once the listener has signalled; otherwise the next Locate or
    // the destructor waits on it.
    if (m_serverInfo != nullptr && ListenerFinished())
        FreeEndSignal();
}
