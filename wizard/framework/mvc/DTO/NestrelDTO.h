#pragma once

#include "locator/CServerInfo.h"

#include <string>

// One Nestrel server found on the local network, as the login page offers it.
class NestrelDTO
{
public:
    NestrelDTO();
    // A fresh record whose host name is the first 255 characters of server.
    explicit NestrelDTO(std::string server);
    explicit NestrelDTO(CServerInfo::CServer server);
    NestrelDTO(const NestrelDTO& other);
    NestrelDTO& operator=(const NestrelDTO& other);
    virtual ~NestrelDTO();

    // The host name's first label (up to the first '.', at most 255 bytes of
    // the record) as UTF-8, as the wizard shows it: bytes of the announced
    // name that are not UTF-8 are read as Latin-1 (kpText).
    std::string GetNestrelName() const;

protected:
    CServerInfo::CServer m_server;
};
