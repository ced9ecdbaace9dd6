#include "wizard/framework/mvc/DTO/NestrelDTO.h"
#include "wizard/framework/mvc/proxy/DiscoveryProxy.h"

#include "common/CRegistry.h"
#include "common/kpPreferences.h"
#include "common/tests/registry/PreferenceFolders.h"
#include "locator/tests/support/LoopbackNetwork.h"

#include <gtest/gtest.h>

#include <cstring>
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

namespace
{
struct LongNameCase
{
    const char* name;
    bool heard;          // announced and recorded; else a name saved as text only
    std::string host;    // the record's host name bytes, or the saved text
    std::string offered; // UTF-8: shown from the record, and offered back
};

std::ostream& operator<<(std::ostream& out, const LongNameCase& c)
{
    return out << c.name;
}

std::string times(int count, const std::string& text)
{
    std::string all;
    for (int i = 0; i < count; ++i)
        all += text;
    return all;
}

std::size_t charactersIn(const std::string& utf8)
{
    std::size_t count = 0;
    for (const char byte : utf8)
        count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    return count;
}

// The preferences as registration reads them, without its search.
class PreferencesOnlyDiscoveryProxy : public DiscoveryProxy
{
public:
    void readPreferences()
    {
        m_own.Read();
        m_preferences = &m_own;
    }

private:
    kpPreferences m_own;
};

// The server a start of the program offers when the preference file names it.
std::string offeredBack(const std::string& saved)
{
    EXPECT_TRUE(CRegistry::GetInstance()->WriteString(CRegistry::kPublicBranch, CRegistry::sKeyName,
                                                      kpPreferences::SubDomainKey, saved.c_str()));
    PreferencesOnlyDiscoveryProxy proxy;
    proxy.readPreferences();
    NestrelDTO prefered;
    proxy.GetPreferedNestrel(prefered);
    return prefered.GetNestrelName();
}

class LongServerNames : public ::testing::TestWithParam<LongNameCase>
{
protected:
    testfiles::PreferenceFolders folders;
};
}

// A name as the login page shows it, saved and offered back at the next
// start, is the same text, so that it matches its list entry and its
// keychain item: at most 255 characters on either side, never cut inside one.
TEST_P(LongServerNames, AShownNameOfferedBackIsTheSameText)
{
    const LongNameCase& c = GetParam();
    std::string shown = c.host;
    if (c.heard)
    {
        ASSERT_LT(c.host.size(), sizeof CServerInfo::CServer().hostName);
        CServerInfo::CServer record;
        std::memcpy(record.hostName, c.host.data(), c.host.size());
        shown = NestrelDTO(record).GetNestrelName();
        EXPECT_EQ(shown, c.offered);
    }
    const std::string offered = offeredBack(shown);
    EXPECT_EQ(offered, c.offered);
    EXPECT_LE(charactersIn(offered), NestrelDTO::kMaxHostNameCharacters);
    // Offered back once more, it stays as it is.
    EXPECT_EQ(offeredBack(offered), c.offered);
}

INSTANTIATE_TEST_SUITE_P(
    Names, LongServerNames,
    ::testing::Values(
        LongNameCase{"Ascii200", true, std::string(200, 'a'), std::string(200, 'a')},
        LongNameCase{"Ascii255", true, std::string(255, 'n'), std::string(255, 'n')},
        LongNameCase{"Utf8_200", true, times(55, "\xC3\xA9") + std::string(145, 'u'),
                     times(55, "\xC3\xA9") + std::string(145, 'u')},
        LongNameCase{"Latin1_200", true, times(200, "\xE9"), times(200, "\xC3\xA9")},
        LongNameCase{"Latin1_200WithDomain", true, times(200, "\xE9") + ".home", times(200, "\xC3\xA9")},
        LongNameCase{"Latin1_255", true, times(255, "\xFC"), times(255, "\xC3\xBC")},
        LongNameCase{"Mixed200", true, times(22, "caf\xC3\xA9-b\xFCro") + "ab",
                     times(22, "caf\xC3\xA9-b\xC3\xBCro") + "ab"},
        LongNameCase{"Latin1AndAscii255", true, times(51, "b\xFCro-"), times(51, "b\xC3\xBCro-")},
        // Longer than a record holds: names saved as text, typed or from a
        // preference file.
        LongNameCase{"Utf8_255", false, times(255, "\xC3\xA9"), times(255, "\xC3\xA9")},
        LongNameCase{"Mixed255", false, times(85, "\xC3\xA9\xE2\x82\xACz"),
                     times(85, "\xC3\xA9\xE2\x82\xACz")},
        LongNameCase{"Ascii300", false, std::string(300, 'a'), std::string(255, 'a')},
        LongNameCase{"Utf8_300", false, times(300, "\xC3\xA9"), times(255, "\xC3\xA9")},
        LongNameCase{"Latin1_300", false, times(300, "\xE9"), times(255, "\xC3\xA9")},
        LongNameCase{"Mixed300", false, times(100, "\xC3\xA9\xE2\x82\xACz"),
                     times(85, "\xC3\xA9\xE2\x82\xACz")},
        LongNameCase{"FourByteCharacterLast256", false, std::string(254, 'a') + "\xF0\x9F\x90\x8Dz",
                     std::string(254, 'a') + "\xF0\x9F\x90\x8D"}),
    [](const ::testing::TestParamInfo<LongNameCase>& info) { return std::string(info.param.name); });
