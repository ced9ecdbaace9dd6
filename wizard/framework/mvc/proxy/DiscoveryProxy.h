#pragma once

#include "common/framework/MVC/proxy/Proxy.h"
#include "locator/CLocateDeviceStep.h"

#include <list>
#include <string>

class NestrelDTO;
class kpAbstractPreferences;

// The servers to offer on the login page: one search of the local network
// when registered, then its preferences. The answers are fixed for the run.
// User-interface thread only.
class DiscoveryProxy : public Proxy
{
public:
    static const std::string name;

    DiscoveryProxy();
    ~DiscoveryProxy() override;

    std::string getName() override;
    // Searches for 5 seconds, waiting, with no progress display (this blocks
    // the calling thread), then reads the preferences.
    void onRegister() override;

    // Appends the configured servers of the search, in ascending address order.
    void GetNestrelList(std::list<NestrelDTO>& list);
    // The server named by the preference "subdomain".
    void GetPreferedNestrel(NestrelDTO& dto);

protected:
    CLocateDeviceStep m_locateStep;
    kpAbstractPreferences* m_preferences;
};
