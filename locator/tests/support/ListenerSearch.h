#pragma once

// One search run on the listener thread alone, holding what the locate
// step would hold: the shared state and the end signal.

#include "locator/CServerInfo.h"
#include "locator/kpLocatorThread.h"

#include <wx/thread.h>

#include <map>
#include <stdexcept>

namespace locatortest
{
class ListenerSearch
{
public:
    explicit ListenerSearch(int maxSeconds = 30)
    {
        info.maxSeconds = maxSeconds;
        auto* thread = new kpLocatorThread(&mutex, &condition);
        thread->m_searchInfo = &info;
        if (thread->CreateResult() != wxTHREAD_NO_ERROR || thread->Run() != wxTHREAD_NO_ERROR)
        {
            delete thread;
            throw std::runtime_error("cannot start the listener");
        }
    }

    ~ListenerSearch() { Stop(); }

    // Asks the listener to stop and waits for its end.
    void Stop()
    {
        {
            wxMutexLocker lock(info.mux);
            info.done = 1;
        }
        WaitForEnd();
    }

    void WaitForEnd()
    {
        wxMutexLocker lock(mutex);
        while (info.finished != 1)
            condition.Wait();
    }

    std::map<unsigned int, CServerInfo::CServer> Servers()
    {
        wxMutexLocker lock(info.mux);
        return info.servers;
    }

    bool Has(unsigned int ip)
    {
        wxMutexLocker lock(info.mux);
        return info.servers.count(ip) == 1;
    }

    wxMutex mutex;
    wxCondition condition{mutex};
    CServerInfo info;
};
}
