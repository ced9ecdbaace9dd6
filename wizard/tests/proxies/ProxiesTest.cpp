#include "wizard/framework/mvc/DTO/NestrelDTO.h"
#include "wizard/framework/mvc/facade/ApplicationFacade.h"
#include "wizard/framework/mvc/proxy/DiscoveryProxy.h"

#include "common/CRegistry.h"
#include "common/kpPreferences.h"

#include "common/tests/registry/PreferenceFolders.h"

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

// Reads the search settings that the proxy gave its locate step.
class StepSettings : public CLocateDeviceStep
{
public:
    static int seconds(const CLocateDeviceStep& step) { return step.*(&StepSettings::m_maxSeconds); }
    static unsigned int priority(const CLocateDeviceStep& step) { return step.*(&StepSettings::m_priority); }
};

class DiscoveryProxyUnderTest : public DiscoveryProxy
{
public:
    using DiscoveryProxy::m_locateStep;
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

// Registration itself searches, waiting, for 5 seconds at the lowest
// listener priority, and reads the preferences: two configured servers heard
// at 127.0.0.20 and 127.0.0.3 and one installed but not configured give the
// configured ones in address order, and the stored "subdomain" the preferred.
TEST(DiscoveryProxy, RegistrationSearchesAndReadsThePreferences)
{
    testfiles::PreferenceFolders folders;
    ASSERT_TRUE(CRegistry::GetInstance()->WriteString(CRegistry::kPublicBranch, CRegistry::sKeyName,
                                                      kpPreferences::SubDomainKey, "office.example.com"));
    // The search starts only once the announcer is sending, so a slow start
    // of the interpreter on a loaded machine cannot outlast the search.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t announcer = ::fork();
    ASSERT_GE(announcer, 0);
    if (announcer == 0)
    {
        ::dup2(ready[1], STDOUT_FILENO);
        ::close(ready[0]);
        ::close(ready[1]);
        const std::string script = std::string(KP_TEST_SUPPORT_DIR) + "/announcer.py";
        ::execlp("python3", "python3", script.c_str(), "--ready", "--interval", "0.5", "127.0.0.20=nas20.home:16",
                 "127.0.0.3=nas3.home:16", "127.0.0.9=fresh.home:8", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    std::string line;
    char c = 0;
    while ((line.empty() || line.back() != '\n') && ::read(ready[0], &c, 1) == 1)
        line += c;
    ::close(ready[0]);
    ASSERT_EQ(line, "ready\n") << "the announcer did not start";
    auto* proxy = new DiscoveryProxyUnderTest;
    ApplicationFacade facade;
    facade.registerProxy(proxy);
    ::kill(announcer, SIGTERM);
    ::waitpid(announcer, nullptr, 0);

    EXPECT_EQ(StepSettings::seconds(proxy->m_locateStep), 5);
    EXPECT_EQ(StepSettings::priority(proxy->m_locateStep), 0u);
    std::list<NestrelDTO> list;
    proxy->GetNestrelList(list);
    std::list<std::string> names;
    for (const NestrelDTO& dto : list)
        names.push_back(dto.GetNestrelName());
    EXPECT_EQ(names, (std::list<std::string>{"nas3", "nas20"}));
    NestrelDTO prefered;
    proxy->GetPreferedNestrel(prefered);
    EXPECT_EQ(prefered.GetNestrelName(), "office");
}
