/*
 * Wraps one POSIX UDP descriptor. The constructor makes it non-blocking and close-on-exec, binds
 * it to INADDR_ANY on the port, and records errno on failure. A failed bind closes the descriptor
 * but leaves m_created true, which tells a taken port from a socket that was never made. Callers
 * read with Receive until NothingWaiting, then wait with WaitReadable.
 */
#include "locator/DatagramSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

DatagramSocket::DatagramSocket(uint16_t port)
{
    // Because the socket is non-blocking, recvfrom never blocks; waiting happens only in
    // WaitReadable.
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
    {
        m_error = errno;
        return;
    }
    m_created = true;

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    {
        // Left without a descriptor, as an unusable socket.
        m_error = errno;
        close();
    }
}

DatagramSocket::~DatagramSocket()
{
    close();
}

// The source is left with -1, so its destructor closes nothing.
DatagramSocket::DatagramSocket(DatagramSocket&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_created(other.m_created), m_error(other.m_error)
{
}

DatagramSocket& DatagramSocket::operator=(DatagramSocket&& other) noexcept
{
    if (this != &other)
    {
        // The descriptor held so far is closed before the other one is taken.
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_created = other.m_created;
        m_error = other.m_error;
    }
    return *this;
}

void DatagramSocket::close() noexcept
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Setting -1 makes a repeated close harmless and makes Receive answer Unusable.
    m_fd = -1;
}

DatagramSocket::Result DatagramSocket::Receive(char* buffer, size_t size, size_t& length, uint32_t& source)
{
    if (m_fd < 0)
        return Result::Unusable;
    for (;;)
    {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t read = ::recvfrom(m_fd, buffer, size, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (read >= 0)
        {
            length = static_cast<size_t>(read);
            // A sender that is not IPv4 is reported with source 0.
            source = from.sin_family == AF_INET ? ntohl(from.sin_addr.s_addr) : 0;
            return Result::Datagram;
        }
        // A read interrupted by a signal is retried.
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return Result::NothingWaiting;
        m_error = errno;
        return Result::Error;
    }
}

void DatagramSocket::WaitReadable(int timeoutMs) const
{
    if (m_fd < 0)
        return;
    pollfd waiting{m_fd, POLLIN, 0};
    ::poll(&waiting, 1, timeoutMs);
}
