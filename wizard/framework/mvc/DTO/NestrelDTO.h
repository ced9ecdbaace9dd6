#pragma once

#include "locator/CServerInfo.h"

#include <cstddef>
#include <string>

// One Nestrel server found on the local network, as the login page offers it,
// or the server of a remembered name.
class NestrelDTO
{
public:
    // The most characters of a host name that a DTO keeps, as a text: the
    // name a server announces (at most 255 bytes) is never cut, and the same
    // name offered back as text is kept whole.
    static constexpr std::size_t kMaxHostNameCharacters = 255;

    NestrelDTO();
    // The server of that host name (UTF-8; bytes that are not are read as
    // Latin-1, as kpText does), of which the first 255 characters are kept,
    // never cut inside one. No server was heard: the record stays empty.
    explicit NestrelDTO(std::string server);
    explicit NestrelDTO(CServerInfo::CServer server);
    NestrelDTO(const NestrelDTO& other);
    NestrelDTO& operator=(const NestrelDTO& other);
    virtual ~NestrelDTO();

    // The host name's first label (up to the first '.') as UTF-8, as the
    // wizard shows and saves it: bytes of the announced name that are not
    // UTF-8 are read as Latin-1 (kpText). A DTO made from a name that was
    // shown gives that name back unchanged.
    std::string GetNestrelName() const;

protected:
    CServerInfo::CServer m_server;
    // The host name as UTF-8, at most kMaxHostNameCharacters characters.
    std::string m_hostName;
};
