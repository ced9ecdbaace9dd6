#include "wizard/framework/mvc/DTO/NestrelDTO.h"

#include "common/kpText.h"

#include <cstring>

NestrelDTO::NestrelDTO()
{
    m_server.ReInit();
}

// A name that was shown is 255 characters at most, however many bytes its
// UTF-8 takes: the record's 256 bytes could not hold it, so the text is kept
// beside it, under the same rule as a heard name.
NestrelDTO::NestrelDTO(std::string server) : m_hostName(kpText::Utf8FromBytes(server, kMaxHostNameCharacters))
{
    m_server.ReInit();
}

NestrelDTO::NestrelDTO(CServerInfo::CServer server)
{
    m_server.ReInit();
    m_server = server;
    // The record holds the bytes as announced; the wizard's texts are UTF-8.
    const std::string announced(m_server.hostName,
                                ::strnlen(m_server.hostName, sizeof m_server.hostName - 1));
    m_hostName = kpText::Utf8FromBytes(announced, kMaxHostNameCharacters);
}

NestrelDTO::NestrelDTO(const NestrelDTO& other) = default;

NestrelDTO& NestrelDTO::operator=(const NestrelDTO& other) = default;

NestrelDTO::~NestrelDTO() = default;

std::string NestrelDTO::GetNestrelName() const
{
    return m_hostName.substr(0, m_hostName.find('.'));
}
