// Any datagram from any source: reading it as an announcement, recording it
// and deriving the server's state keep every record's texts within their
// arrays, and the first announcement of a source stays.
// Input: four bytes of source address, then the datagram.
#include "locator/CServerInfo.h"
#include "locator/kpLocatorThread.h"

#include <strings.h>

#include <cstdint>
#include <cstring>

namespace
{
void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool terminated(const char (&text)[256])
{
    return ::memchr(text, '\0', sizeof text) != nullptr;
}

CServerInfo::CServer::InstallState expectedState(const CServerInfo::CServer& server, long status)
{
    if (server.address[0] == '\0')
        return CServerInfo::CServer::kUnInitialized;
    if (status < 0)
    {
        if (server.hostName[0] == '\0')
            return CServerInfo::CServer::kInstalled;
        return ::strcasecmp(server.hostName, "legacy") == 0 ? CServerInfo::CServer::kUninstalled
                                                           : CServerInfo::CServer::kConfigured;
    }
    return (status & 0x10) ? CServerInfo::CServer::kConfigured : CServerInfo::CServer::kInstalled;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const uint32_t source = (uint32_t(data[0]) << 24) | (uint32_t(data[1]) << 16) | (uint32_t(data[2]) << 8) | data[3];
    // As the listener reads it: at most 255 bytes into a zeroed 256-byte buffer.
    char text[256] = {};
    const size_t length = size - 4 < 255 ? size - 4 : 255;
    std::memcpy(text, data + 4, length);

    CServerInfo info;
    const bool accepted = kpLocatorThread::HandleDatagram(info, text, source);
    check(info.servers.size() == (accepted ? 1u : 0u));
    if (!accepted)
        return 0;

    CServerInfo::CServer first = info.servers.at(source);
    check(terminated(first.address) && terminated(first.hostName) && terminated(first.cpu));
    check(first.ip == source && first.accessibility == CServerInfo::CServer::kLan);
    check(first.installState >= CServerInfo::CServer::kUnInitialized &&
          first.installState <= CServerInfo::CServer::kConfigured);

    // A later announcement from the same source changes nothing.
    check(kpLocatorThread::HandleDatagram(info, "Hello there. I am at 1.2.3.4. Time is 9 and I am hungry.", source));
    const CServerInfo::CServer& kept = info.servers.at(source);
    check(info.servers.size() == 1 && std::strcmp(kept.hostName, first.hostName) == 0 &&
          std::strcmp(kept.cpu, first.cpu) == 0 && kept.installState == first.installState);

    // The state follows its table for any status.
    long status = 0;
    std::memcpy(&status, data, size - 4 >= sizeof status ? sizeof status : 0);
    kpLocatorThread::SetServerStatus(first, status);
    check(first.installState == expectedState(first, status));
    return 0;
}
