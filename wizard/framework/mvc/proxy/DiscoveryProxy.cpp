/*
 * Offers the servers found on the local network and the remembered preferred server. onRegister
 * runs the whole search synchronously and then reads the preferences. Both getters must be called
 * after onRegister, because until then m_preferences is null.
 */
#include "wizard/framework/mvc/proxy/DiscoveryProxy.h"

#include "common/kpPreferences.h"
#include "wizard/framework/mvc/DTO/NestrelDTO.h"

const std::string DiscoveryProxy::name = "DiscoveryProxy";

namespace
{
// One preferences object, for this proxy only, that lasts for the program's life.
kpPreferences g_prefs;
}

DiscoveryProxy::DiscoveryProxy() : m_preferences(nullptr)
{
}

DiscoveryProxy::~DiscoveryProxy() = default;

std::string DiscoveryProxy::getName()
{
    return name;
}

void DiscoveryProxy::onRegister()
{
    m_locateStep.SetMaxSeconds(5);
    m_locateStep.SetThreadPriority(0);
    m_locateStep.Locate(true, false, nullptr);
    m_preferences = &g_prefs;
    m_preferences->Read();
}

void DiscoveryProxy::GetNestrelList(std::list<NestrelDTO>& list)
{
    // The search has ended before onRegister returned: no lock is needed.
    for (const auto& entry : *m_locateStep.GetServers())
    {
        // Servers that were found but are not in the configured install state are left out.
        if (entry.second.installState == CServerInfo::CServer::kConfigured)
            list.push_back(NestrelDTO(entry.second));
    }
}

void DiscoveryProxy::GetPreferedNestrel(NestrelDTO& dto)
{
    dto = NestrelDTO(m_preferences->GetStringValue("subdomain"));
}
