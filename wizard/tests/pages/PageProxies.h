#pragma once

// The user-interface facade and the proxies that the pages read, as start-up
// registers them but without the network search: their preferences are sets
// of the caller's own, and the server table is filled by the caller.

#include "wizard/framework/mvc/facade/ApplicationFacade.h"
#include "wizard/framework/mvc/proxy/DiscoveryProxy.h"
#include "wizard/framework/mvc/proxy/UserProxy.h"

#include "common/kpPreferences.h"

#include <map>

namespace pagetest
{
class TestDiscoveryProxy : public DiscoveryProxy
{
public:
    void onRegister() override { m_preferences = &preferences; }
    std::map<unsigned int, CServerInfo::CServer>& servers() { return *m_locateStep.GetServers(); }
    kpPreferences preferences;
};

class TestUserProxy : public UserProxy
{
public:
    void onRegister() override { m_preferences = &preferences; }
    kpPreferences preferences;
};

class TestApplicationFacade : public ApplicationFacade
{
public:
    void Initialize() override {}
    using Facade::sendNotification;
};
}
