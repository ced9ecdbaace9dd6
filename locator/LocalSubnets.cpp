/*
 * Lists the attached IPv4 subnets through getifaddrs and tests membership by masked comparison. A
 * unique_ptr with a freeifaddrs deleter owns the interface list.
 */
#include "locator/LocalSubnets.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <memory>
#include <utility>

namespace
{
struct FreeIfAddrs
{
    void operator()(ifaddrs* list) const noexcept { ::freeifaddrs(list); }
};

uint32_t hostOrder(const sockaddr* address)
{
    // The cast assumes sockaddr_in, so callers check for AF_INET first.
    return ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
}
}

LocalSubnets::LocalSubnets(std::vector<Subnet> subnets) : m_subnets(std::move(subnets))
{
}

LocalSubnets LocalSubnets::FromInterfaces()
{
    ifaddrs* raw = nullptr;
    if (::getifaddrs(&raw) != 0)
        return LocalSubnets();
    std::unique_ptr<ifaddrs, FreeIfAddrs> list(raw);

    std::vector<Subnet> subnets;
    for (const ifaddrs* entry = list.get(); entry != nullptr; entry = entry->ifa_next)
    {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || !(entry->ifa_flags & IFF_UP))
            continue;
        const uint32_t address = hostOrder(entry->ifa_addr);
        const uint32_t mask = (entry->ifa_netmask != nullptr && entry->ifa_netmask->sa_family == AF_INET)
                                  ? hostOrder(entry->ifa_netmask)
                                  : 0xFFFFFFFFu;
        subnets.push_back({address, mask});
        // On a point-to-point link the one neighbour is the peer, whatever the mask says.
        if ((entry->ifa_flags & IFF_POINTOPOINT) && entry->ifa_dstaddr != nullptr &&
            entry->ifa_dstaddr->sa_family == AF_INET)
            subnets.push_back({hostOrder(entry->ifa_dstaddr), 0xFFFFFFFFu});
    }
    return LocalSubnets(std::move(subnets));
}

bool LocalSubnets::Contains(uint32_t address) const
{
    for (const Subnet& subnet : m_subnets)
    {
        if ((address & subnet.mask) == (subnet.address & subnet.mask))
            return true;
    }
    return false;
}
