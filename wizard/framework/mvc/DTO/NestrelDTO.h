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

    // The host name's first label: up to the first '.', at most 255 characters.
    std::string GetNestrelName() const;

protected:
    CServerInfo::CServer m_server;
};
