#pragma once

#include <cstddef>
#include <cstdint>

// A non-blocking IPv4 UDP socket bound to every local address on one port,
// without address reuse, so that binding fails while another program holds
// the port. Owns its descriptor; move-only.
class DatagramSocket
{
public:
    enum class Result
    {
        Datagram,       // one datagram read
        NothingWaiting, // no datagram queued
        Unusable,       // the socket is not bound (the port was taken)
        Error           // any other failure; see Error()
    };

    // Creates the socket and binds it. Check Created(): when it is false no
    // socket could be made at all; when only the bind failed, Receive
    // answers Unusable.
    explicit DatagramSocket(uint16_t port);
    ~DatagramSocket();
    DatagramSocket(DatagramSocket&& other) noexcept;
    DatagramSocket& operator=(DatagramSocket&& other) noexcept;
    DatagramSocket(const DatagramSocket&) = delete;
    DatagramSocket& operator=(const DatagramSocket&) = delete;

    bool Created() const { return m_created; }
    // errno of the last failure, 0 when none.
    int Error() const { return m_error; }

    // Reads one datagram of at most size bytes (a longer one is cut) and
    // its source address in host byte order.
    Result Receive(char* buffer, size_t size, size_t& length, uint32_t& source);

    // Waits at most timeoutMs milliseconds for a datagram to arrive.
    // Answers at once when the socket is unusable.
    void WaitReadable(int timeoutMs) const;

private:
    void close() noexcept;

    int m_fd = -1;
    bool m_created = false;
    int m_error = 0;
};
