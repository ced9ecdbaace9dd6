#include "locator/kpLocatorThread.h"

#include "locator/Announcement.h"
#include "locator/DatagramSocket.h"
#include "locator/LocalSubnets.h"

#include <pthread.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

namespace
{
const uint16_t kAnnouncementPort = 1234;
const int kMaxRetries = 20;
// The longest wait for a datagram; the end conditions are tested after it.
const int kLongestWaitMs = 100;

using Clock = std::chrono::steady_clock;

// A clock of whole seconds that cannot be set back: the search length keeps
// the rule "ends after more than maxSeconds and at most maxSeconds + 1
// seconds" even when the wall clock is changed during a search.
long long wholeSeconds(Clock::time_point at)
{
    return std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
}

// Waits no longer than until the seconds clock ticks, so the search ends
// as soon as it may.
int waitLimitMs(Clock::time_point now)
{
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    return static_cast<int>(std::min<long long>(kLongestWaitMs, 1000 - ms % 1000));
}

std::unique_ptr<DatagramSocket> openSocket()
{
    return std::unique_ptr<DatagramSocket>(new DatagramSocket(kAnnouncementPort));
}
}

const char* const kpLocatorThread::kThreadName = "kpLocator";

kpLocatorThread::kpLocatorThread(wxMutex* mutex, wxCondition* condition)
    : wxThread(wxTHREAD_DETACHED), m_doneCondition(condition), m_doneMutex(mutex), m_searchInfo(nullptr)
{
    m_createResult = Create();
}

kpLocatorThread::~kpLocatorThread() = default;

wxThread::ExitCode kpLocatorThread::Entry()
{
    // Named, so that debuggers and tests can tell it from the toolkit's threads.
    ::pthread_setname_np(::pthread_self(), kThreadName);
    const long result = Listen();
    wxMutexLocker lock(m_searchInfo->mux);
    m_searchInfo->done = 1;
    return reinterpret_cast<ExitCode>(result);
}

// The toolkit calls this after it has counted the thread as being deleted:
// from here on a process that ends waits (in the toolkit's clean-up) for
// the thread to leave the toolkit's code. Signalled from Entry, a process
// that ended right after a search could unload the toolkit's state under
// the thread's feet.
void kpLocatorThread::OnExit()
{
    if (m_doneMutex == nullptr || m_doneCondition == nullptr)
        return;
    // The waiter frees all three once it sees finished: nothing of them may
    // be touched after the unlock.
    m_doneMutex->Lock();
    m_searchInfo->finished = 1;
    m_doneCondition->Broadcast();
    m_doneMutex->Unlock();
}

long kpLocatorThread::Listen()
{
    std::unique_ptr<DatagramSocket> socket = openSocket();
    if (!socket->Created())
        return socket->Error();
    LocalSubnets subnets = LocalSubnets::FromInterfaces();
    Clock::time_point subnetsRead = Clock::now();

    long long start = wholeSeconds(Clock::now());
    int retries = 0;
    char buffer[256];
    for (;;)
    {
        const Clock::time_point now = Clock::now();
        int maxSeconds;
        long long elapsed;
        int done;
        {
            wxMutexLocker lock(m_searchInfo->mux);
            m_searchInfo->seconds = wxTimeSpan::Milliseconds((wholeSeconds(now) - start) * 1000);
            elapsed = m_searchInfo->seconds.GetMilliseconds().GetValue() / 1000;
            maxSeconds = m_searchInfo->maxSeconds;
            done = m_searchInfo->done;
        }
        if (maxSeconds < elapsed)
            return 0;
        if (done == 1)
            return 0;

        std::memset(buffer, 0, sizeof buffer);
        size_t length = 0;
        uint32_t source = 0;
        switch (socket->Receive(buffer, sizeof buffer - 1, length, source))
        {
        case DatagramSocket::Result::Datagram:
            // Interfaces come and go; look again on a stranger, at most once a second.
            if (!subnets.Contains(source) && Clock::now() - subnetsRead >= std::chrono::seconds(1))
            {
                subnets = LocalSubnets::FromInterfaces();
                subnetsRead = Clock::now();
            }
            if (subnets.Contains(source))
                HandleDatagram(*m_searchInfo, buffer, source);
            break;
        case DatagramSocket::Result::NothingWaiting:
            socket->WaitReadable(waitLimitMs(Clock::now()));
            break;
        case DatagramSocket::Result::Unusable:
            // Another program holds the port: try again a second later, and
            // count the search length from there.
            if (++retries > kMaxRetries)
                return socket->Error() != 0 ? socket->Error() : EADDRINUSE;
            wxThread::Sleep(1000);
            start = wholeSeconds(Clock::now());
            socket.reset();
            socket = openSocket();
            if (!socket->Created())
                return socket->Error();
            break;
        case DatagramSocket::Result::Error:
            return socket->Error();
        }
    }
}

bool kpLocatorThread::HandleDatagram(CServerInfo& info, const char* text, uint32_t source)
{
    Announcement announcement;
    if (!Announcement::Read(text, announcement))
        return false;

    wxMutexLocker lock(info.mux);
    if (info.servers.find(source) != info.servers.end())
        return true;
    if (info.servers.size() >= CServerInfo::kMaxServers)
        return false;
    CServerInfo::CServer server;
    std::snprintf(server.address, sizeof server.address, "%u.%u.%u.%u", (source >> 24) & 0xFFu,
                  (source >> 16) & 0xFFu, (source >> 8) & 0xFFu, source & 0xFFu);
    server.last_seen = std::time(nullptr);
    server.ip = source;
    server.accessibility = CServerInfo::CServer::kLan;
    std::strcpy(server.hostName, announcement.hostName);
    std::strcpy(server.cpu, announcement.cpu);
    SetServerStatus(server, announcement.status);
    info.servers.emplace(source, server);
    return true;
}

void kpLocatorThread::SetServerStatus(CServerInfo::CServer& server, long status)
{
    if (server.address[0] == '\0')
        server.installState = CServerInfo::CServer::kUnInitialized;
    else if (status < 0 && server.hostName[0] == '\0')
        server.installState = CServerInfo::CServer::kInstalled;
    else if (status < 0 && ::strcasecmp(server.hostName, "legacy") == 0)
        server.installState = CServerInfo::CServer::kUninstalled;
    else if (status < 0)
        server.installState = CServerInfo::CServer::kConfigured;
    else if (status & 0x10)
        server.installState = CServerInfo::CServer::kConfigured;
    else
        server.installState = CServerInfo::CServer::kInstalled;
}
