#pragma once

// Real UDP on loopback for the locator's tests, which run in a private
// network namespace (tests/support/with-netns): announcements go to
// 127.0.0.1:1234 from chosen loopback sources, never anywhere else.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace locatortest
{
inline sockaddr_in ipv4(const std::string& address, uint16_t port)
{
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &result.sin_addr) != 1)
        throw std::invalid_argument("not an IPv4 address: " + address);
    if ((ntohl(result.sin_addr.s_addr) >> 24) != 127)
        throw std::invalid_argument("tests use loopback only: " + address);
    return result;
}

// 127.0.0.last in host byte order, as the server tables key it.
constexpr unsigned int loopback(unsigned int last)
{
    return 0x7F000000u | last;
}

// Sends data as one datagram from source (a 127.x address) to 127.0.0.1:1234.
inline void sendFrom(const std::string& source, const std::string& data)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket");
    const sockaddr_in from = ipv4(source, 0);
    const sockaddr_in to = ipv4("127.0.0.1", 1234);
    const bool sent = ::bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) == 0 &&
                      ::sendto(fd, data.data(), data.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                               sizeof to) == static_cast<ssize_t>(data.size());
    ::close(fd);
    if (!sent)
        throw std::runtime_error("cannot send from " + source);
}

// The /proc/net/udp line of the socket bound to port 1234; empty when none is.
inline std::string announcementSocket()
{
    std::ifstream table("/proc/net/udp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line))
    {
        std::istringstream fields(line);
        std::string slot, local;
        fields >> slot >> local;
        if (local.size() > 5 && local.compare(local.size() - 5, 5, ":04D2") == 0)
            return line;
    }
    return {};
}

// The receive queue of the socket on port 1234, in bytes, and the count of
// datagrams it dropped for want of room.
struct QueueState
{
    unsigned long bytes = 0;
    unsigned long drops = 0;
};

inline QueueState announcementQueue()
{
    const std::string line = announcementSocket();
    if (line.empty())
        return {};
    std::istringstream fields(line);
    std::string slot, local, remote, st, queues, timer, retransmits, uid, timeout, inode, ref, pointer;
    unsigned long drops = 0;
    fields >> slot >> local >> remote >> st >> queues >> timer >> retransmits >> uid >> timeout >> inode >> ref >>
        pointer >> drops;
    return {std::stoul(queues.substr(queues.find(':') + 1), nullptr, 16), drops};
}

// Dotted text of an address in host byte order.
inline std::string dotted(uint32_t address)
{
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFFu) + "." +
           std::to_string((address >> 8) & 0xFFu) + "." + std::to_string(address & 0xFFu);
}

// Whether a UDP socket of this namespace is bound to port 1234.
inline bool portBound()
{
    return !announcementSocket().empty();
}

// Polls until done() or the limit has passed; answers done().
inline bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Sends each (source, text) as one datagram, in order, holding back while
// the listener's queue is more than a few datagrams long so that nothing is
// dropped; answers once the queue is empty (or after a few seconds).
inline void sendPaced(const std::vector<std::pair<uint32_t, std::string>>& datagrams)
{
    using namespace std::chrono_literals;
    for (const auto& datagram : datagrams)
    {
        waitFor([] { return announcementQueue().bytes < 16384; }, 5s);
        sendFrom(dotted(datagram.first), datagram.second);
    }
    waitFor([] { return announcementQueue().bytes == 0; }, 5s);
}

// Holds UDP port 1234 on every local address, as another program would.
class PortHolder
{
public:
    PortHolder()
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_port = htons(1234);
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0)
            throw std::runtime_error("cannot hold port 1234");
    }
    ~PortHolder() { Release(); }
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

    void Release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

// Whether port 1234 can be bound now, i.e. no listener holds it.
inline bool portFree()
{
    try
    {
        PortHolder probe;
        return true;
    }
    catch (const std::runtime_error&)
    {
        return false;
    }
}

// An announcement in the full shape, each part as given.
inline std::string announcement(const std::string& hostName, const std::string& cpu,
                                const std::string& distribution, const std::string& status)
{
    return "Hello there. I am at 127.0.0.7. Time is 1234 and I am hungry.Hostname:<" + hostName + ">.CPU:<" + cpu +
           ">.Distribution:<" + distribution + ">.Status:<" + status + ">";
}

inline double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
}
