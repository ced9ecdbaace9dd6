/*
 * Implements the server record's value operations and the search state's starting values. The copy
 * constructor copies each text array whole. Assignment copies each text only up to its NUL and
 * always terminates it.
 */
#include "locator/CServerInfo.h"

#include <cstring>

namespace
{
// Copies a text up to and including its NUL, never past the array.
void copyText(char (&to)[256], const char (&from)[256])
{
    // The bound of 255 keeps `to[length]` inside the array; for example, 256 non-NUL bytes give a
    // length of 255.
    const size_t length = ::strnlen(from, sizeof from - 1);
    std::memcpy(to, from, length);
    to[length] = '\0';
}
}

CServerInfo::CServer::CServer()
{
    ReInit();
}

CServerInfo::CServer::CServer(const CServer& other)
    : last_seen(other.last_seen), ip(other.ip), accessibility(other.accessibility),
      installState(other.installState)
{
    std::memcpy(address, other.address, sizeof address);
    std::memcpy(hostName, other.hostName, sizeof hostName);
    std::memcpy(cpu, other.cpu, sizeof cpu);
}

CServerInfo::CServer& CServerInfo::CServer::operator=(const CServer& other)
{
    // Self-assignment is skipped because memcpy onto the same bytes is undefined.
    if (this == &other)
        return *this;
    copyText(address, other.address);
    copyText(hostName, other.hostName);
    copyText(cpu, other.cpu);
    last_seen = other.last_seen;
    ip = other.ip;
    accessibility = other.accessibility;
    installState = other.installState;
    return *this;
}

void CServerInfo::CServer::ReInit()
{
    std::memset(address, 0, sizeof address);
    std::memset(hostName, 0, sizeof hostName);
    std::memset(cpu, 0, sizeof cpu);
    last_seen = 0;
    ip = 0;
    accessibility = kUndetermine;
    installState = kUnInitialized;
}

char* CServerInfo::CServer::GetSubDomain(char* buf, int size) const
{
    // No room even for the NUL: leave the caller's buffer alone.
    if (buf == nullptr || size < 1)
        return buf;
    // Example: hostName "srv1.lan" gives "sr" with size 3, and "srv1" with size 16.
    int length = 0;
    while (length < size - 1 && length < static_cast<int>(sizeof hostName) - 1 && hostName[length] != '\0' &&
           hostName[length] != '.')
    {
        buf[length] = hostName[length];
        ++length;
    }
    buf[length] = '\0';
    return buf;
}

CServerInfo::CServer::InstallState CServerInfo::CServer::GetInstalledState() const
{
    return installState;
}

// Starts with no time elapsed, a 10-second length, and neither `done` nor `finished` set.
CServerInfo::CServerInfo() : seconds(0), maxSeconds(10), done(0), finished(0)
{
}
