#include "wizard/framework/mvc/DTO/NestrelDTO.h"
#include "wizard/framework/mvc/proxy/DiscoveryProxy.h"

#include "common/kpPreferences.h"

#include <gtest/gtest.h>

#include <csignal>
#include <list>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
NestrelDTO fromHost(const std::string& host)
{
    CServerInfo::CServer record;
    std::snprintf(record.hostName, sizeof record.hostName, "%s", host.c_str());
    return NestrelDTO(record);
}

// The search of the real proxy; its preferences are a set of the test's own.
class TestDiscoveryProxy : public DiscoveryProxy
{
public:
    void search()
    {
        m_locateStep.SetMaxSeconds(5);
        m_locateStep.SetThreadPriority(0);
        m_locateStep.Locate(true, false, nullptr);
        m_preferences = &preferences;
    }
    kpPreferences preferences;
};
}

TEST(NestrelDTO, NameIsTheHostNamesFirstLabel)
{
    EXPECT_EQ(fromHost("nas1.home.example").GetNestrelName(), "nas1");
    EXPECT_EQ(fromHost("nas1").GetNestrelName(), "nas1");
    EXPECT_EQ(fromHost(".hidden").GetNestrelName(), "");
    EXPECT_EQ(NestrelDTO().GetNestrelName(), "");
}

TEST(NestrelDTO, NameKeepsTheFirst255Characters)
{
    const NestrelDTO dto(std::string(300, 'n'));
    EXPECT_EQ(dto.GetNestrelName(), std::string(255, 'n'));
    const NestrelDTO copy = dto;
    EXPECT_EQ(copy.GetNestrelName(), std::string(255, 'n'));
}

// Two configured servers heard at 127.0.0.20 and 127.0.0.3, one installed
// but not configured: the configured ones are offered, in address order.
TEST(DiscoveryProxy, OffersConfiguredServersInAddressOrderAndThePreferredName)
{
    const pid_t announcer = ::fork();
    ASSERT_GE(announcer, 0);
    if (announcer == 0)
    {
        const std::string script = std::string(KP_TEST_SUPPORT_DIR) + "/announcer.py";
        ::execlp("python3", "python3", script.c_str(), "127.0.0.20=nas20.home:16", "127.0.0.3=nas3.home:16",
                 "127.0.0.9=fresh.home:8", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    TestDiscoveryProxy proxy;
    proxy.search();
    ::kill(announcer, SIGTERM);
    ::waitpid(announcer, nullptr, 0);

    std::list<NestrelDTO> list;
    proxy.GetNestrelList(list);
    std::list<std::string> names;
    for (const NestrelDTO& dto : list)
        names.push_back(dto.GetNestrelName());
    EXPECT_EQ(names, (std::list<std::string>{"nas3", "nas20"}));

    proxy.preferences.SetStringValue("subdomain", "office.example.com");
    NestrelDTO prefered;
    proxy.GetPreferedNestrel(prefered);
    EXPECT_EQ(prefered.GetNestrelName(), "office");
}
