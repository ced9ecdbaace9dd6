#pragma once

#include <cstdint>
#include <vector>

// The IPv4 subnets directly attached to this machine's interfaces
// (loopback included): the only places a server announcement is taken
// from, as mDNS responders take only on-link queries.
class LocalSubnets
{
public:
    struct Subnet
    {
        uint32_t address; // host byte order
        uint32_t mask;    // host byte order
    };

    LocalSubnets() = default;
    explicit LocalSubnets(std::vector<Subnet> subnets);

    // The subnets of the interfaces that are up now, each address with its
    // netmask, and the peer of each point-to-point link. Empty when the
    // interfaces cannot be listed.
    static LocalSubnets FromInterfaces();

    // Whether address (host byte order) lies on one of the subnets.
    bool Contains(uint32_t address) const;

    bool Empty() const { return m_subnets.empty(); }

private:
    std::vector<Subnet> m_subnets;
};
