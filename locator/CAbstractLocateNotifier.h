#pragma once

#include "locator/CServerInfo.h"

// Hears of a search that does not wait, implemented outside this program.
// All calls come on the user-interface thread.
class CAbstractLocateNotifier
{
public:
    virtual ~CAbstractLocateNotifier() = default;
    // Once per server and search, in ascending address order within a tick.
    virtual void ServerFound(const CServerInfo::CServer& server) = 0;
    // When the search's results have been taken.
    virtual void LocateDone() = 0;
};
