#include "wizard/framework/mvc/DTO/NestrelDTO.h"
#include "wizard/framework/mvc/proxy/DiscoveryProxy.h"

#include "locator/tests/support/LoopbackNetwork.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <thread>

using namespace locatortest;
using namespace std::chrono_literals;

namespace
{
struct NameCase
{
    unsigned int source; // last number of 127.0.0.x
    std::string announced;
    std::string shown; // UTF-8
};

// A search as the proxy's own, one second long.
class ShortSearchDiscoveryProxy : public DiscoveryProxy
{
public:
    void search()
    {
        m_locateStep.SetMaxSeconds(1);
        m_locateStep.Locate(true, false, nullptr);
    }
};
}

// Host names as servers announce them, in whatever encoding their system
// uses: each is offered legibly, bytes that are not UTF-8 read as Latin-1.
TEST(DiscoveryProxy, OffersAnnouncedNamesThatAreNotUtf8Legibly)
{
    const std::list<NameCase> cases = {
        {11, "plain.home", "plain"},
        {12, "caf\xC3\xA9.home", "caf\xC3\xA9"},
        {13, "b\xFCro.home", "b\xC3\xBCro"},
        {14, "caf\xC3\xA9-b\xFCro.home", "caf\xC3\xA9-b\xC3\xBCro"},
    };
    std::thread sender([&cases] {
        if (!waitFor(portBound, 5s))
            return;
        for (const NameCase& c : cases)
            sendFrom("127.0.0." + std::to_string(c.source), announcement(c.announced, "arm", "x", "16"));
    });
    ShortSearchDiscoveryProxy proxy;
    proxy.search();
    sender.join();

    std::list<NestrelDTO> list;
    proxy.GetNestrelList(list);
    std::list<std::string> shown;
    for (const NestrelDTO& dto : list)
        shown.push_back(dto.GetNestrelName());
    std::list<std::string> expected;
    for (const NameCase& c : cases)
        expected.push_back(c.shown);
    EXPECT_EQ(shown, expected);
}
