#include "wizard/framework/mvc/DTO/NestrelDTO.h"

#include "common/kpText.h"

#include <cstring>

NestrelDTO::NestrelDTO()
{
    m_server.ReInit();
}

NestrelDTO::NestrelDTO(std::string server)
{
    m_server.ReInit();
    const std::size_t length = server.size() < sizeof m_server.hostName - 1 ? server.size() : sizeof m_server.hostName - 1;
    std::memcpy(m_server.hostName, server.data(), length);
    m_server.hostName[length] = '\0';
}

NestrelDTO::NestrelDTO(CServerInfo::CServer server)
{
    m_server.ReInit();
    m_server = server;
}

NestrelDTO::NestrelDTO(const NestrelDTO& other) : m_server(other.m_server)
{
}

NestrelDTO& NestrelDTO::operator=(const NestrelDTO& other)
{
    m_server = other.m_server;
    return *this;
}

NestrelDTO::~NestrelDTO() = default;

std::string NestrelDTO::GetNestrelName() const
{
    char name[256] = {};
    m_server.GetSubDomain(name, sizeof name);
    // The record holds the bytes as announced; the wizard's texts are UTF-8.
    return kpText::Utf8FromBytes(name);
}
