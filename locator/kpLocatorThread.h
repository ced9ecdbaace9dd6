#pragma once

#include "locator/CServerInfo.h"

#include <wx/thread.h>

#include <cstddef>
#include <cstdint>

class LocalSubnets;

// The listener of one search: a detached thread that listens on UDP port
// 1234 until the search length has passed, a stop is requested (`done` set
// under `mux`) or the socket fails for good, recording the first accepted
// announcement of each source in m_searchInfo->servers. At its end it sets
// `done`, then `finished` under the end-signal mutex and broadcasts the
// condition; after that it touches nothing it was given, and deletes itself.
// Its last steps inside the toolkit and the C library follow the end
// signal: a process that ends right after a search should first wait until
// no thread named kThreadName is left.
// It owns none of the three objects: they must outlive its end signal.
class kpLocatorThread : public wxThread
{
public:
    // Builds the thread and creates the system thread. The creator then sets
    // m_searchInfo, the priority, and runs it.
    kpLocatorThread(wxMutex* mutex, wxCondition* condition);
    ~kpLocatorThread() override;

    // The name of the system thread while it listens.
    static const char* const kThreadName;

    // The result of creating the system thread.
    wxThreadError CreateResult() const { return m_createResult; }

    // Derives server.installState from its address, its host name and the
    // announced status (-1 when none was read).
    static void SetServerStatus(CServerInfo::CServer& server, long status);

    // Handles one datagram's text (NUL-terminated) from source (host byte
    // order): records it in info.servers, under info.mux, when it reads as
    // an announcement and nothing from that source is recorded yet. Once the
    // table holds CServerInfo::kMaxServers, a new source is ignored like a
    // datagram that is no announcement. Answers whether it was an
    // announcement that was kept or whose source is already recorded.
    static bool HandleDatagram(CServerInfo& info, const char* text, uint32_t source);

    wxCondition* m_doneCondition;
    wxMutex* m_doneMutex;
    CServerInfo* m_searchInfo;

protected:
    // Listens; at its end closes the socket and sets `done`. Answers 0 after
    // the search length or a stop request, else the socket's errno.
    ExitCode Entry() override;
    // Sets `finished` and broadcasts the end signal.
    void OnExit() override;

private:
    long Listen();

    wxThreadError m_createResult;
};
