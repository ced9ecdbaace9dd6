#pragma once

#include <wx/thread.h>
#include <wx/datetime.h>

#include <cstddef>
#include <ctime>
#include <map>

// The state of one search for servers, shared by the locate step that
// creates and frees it and the listener thread that fills it.
class CServerInfo
{
public:
    // One server heard on the local network: a plain value, passed around by
    // copy. Every text is NUL-terminated within its array.
    class CServer
    {
    public:
        enum Accessibility
        {
            kUndetermine = 0,
            kLan = 1,
            kMyWan = 2,
            kAnotherWan = 3
        };

        enum InstallState
        {
            kUnInitialized = 0,
            kUninstalled = 1,
            kInstalled = 2,
            kConfigured = 3
        };

        CServer();
        CServer(const CServer& other);
        CServer& operator=(const CServer& other);

        // Empty texts, zero numbers, kUndetermine and kUnInitialized.
        void ReInit();

        // The host name's first label (up to the first '.', at most size - 1
        // characters), NUL-terminated in buf; answers buf.
        char* GetSubDomain(char* buf, int size) const;

        InstallState GetInstalledState() const;

        char address[256];          // the source address, dotted quad
        time_t last_seen;           // when its first announcement was accepted
        unsigned int ip;            // the source address in host byte order
        char hostName[256];         // "legacy" when the announcement has none
        char cpu[256];
        Accessibility accessibility;
        InstallState installState;
    };

    // The most servers one search records, far above any real network: past
    // it, announcements from new sources are ignored, so that a flood of
    // forged sources cannot grow the table (and everything copied from it)
    // without bound.
    static constexpr std::size_t kMaxServers = 1024;

    CServerInfo();
    CServerInfo(const CServerInfo&) = delete;
    CServerInfo& operator=(const CServerInfo&) = delete;

    // Guards seconds, done and servers while both threads use them.
    wxMutex mux;
    // Time since listening began, in whole seconds (as milliseconds).
    wxTimeSpan seconds;
    // The search length: listening ends once more than this many whole
    // seconds have passed.
    int maxSeconds;
    // At most kMaxServers, the first sources heard.
    std::map<unsigned int, CServer> servers;
    // 1 once the listener has ended or the step has asked it to stop.
    int done;
    // 1 once the listener has ended; only touched under the end-signal mutex.
    int finished;
};
