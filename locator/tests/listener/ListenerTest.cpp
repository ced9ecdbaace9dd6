/*
 * Tests the listener thread end to end over the loopback network: each test sends datagrams to
 * port 1234 from chosen 127.x.x.x sources, then reads the table the listener fills. The Listening
 * fixture owns a ListenerSearch that runs one listener per test, and it checks in SetUp that the
 * port is bound before anything is sent. The listener records asynchronously, so every test first
 * waits until an expected record shows up, and only then compares the table. Tests about ignored
 * or repeated datagrams use a last announcement from a fresh source as proof that everything sent
 * earlier has been handled.
 */
#include "locator/kpLocatorThread.h"

#include "locator/tests/support/ListenerSearch.h"
#include "locator/tests/support/LoopbackNetwork.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <utility>
#include <vector>

using namespace locatortest;
using namespace std::chrono_literals;
using Server = CServerInfo::CServer;

namespace
{
class Listening : public ::testing::Test
{
protected:
    // A datagram sent before the bind reaches no socket and is lost, so no test body runs until
    // the port is held. Failing here ends the test early, instead of letting each later wait time
    // out.
    void SetUp() override { ASSERT_TRUE(waitFor(portBound, 5s)) << "the listener never bound port 1234"; }

    // Waits until the source's record is in the table.
    void expectRecorded(unsigned int ip)
    {
        // A record that never appears fails here and names the source in hexadecimal. Without this
        // check, the later Servers().at lookups would throw std::out_of_range.
        ASSERT_TRUE(waitFor([&] { return search.Has(ip); }, 5s)) << "nothing recorded from " << std::hex << ip;
    }

    // The search under test. Tests read its table through Servers() and Has(), and can end it
    // early with Stop().
    ListenerSearch search;
};

// One row of the announcement table: the datagram text, plus the host name, processor and install
// state that its record must show. The name becomes the suffix of the test's name.
struct ShapeCase
{
    const char* name;
    std::string text;
    const char* hostName;
    const char* cpu;
    Server::InstallState state;
};

class AnnouncementShape : public Listening, public ::testing::WithParamInterface<ShapeCase>
{
};
}

// Whatever the text says, address and ip come from the datagram's source and accessibility is
// kLan.
TEST_P(AnnouncementShape, YieldsItsRecord)
{
    const ShapeCase& c = GetParam();
    // Read before sending, so that last_seen must fall between this time and the time read once
    // the record has appeared.
    const std::time_t before = std::time(nullptr);
    sendFrom("127.0.0.7", c.text);
    expectRecorded(loopback(7));

    const auto servers = search.Servers();
    ASSERT_EQ(servers.size(), 1u);
    const Server& server = servers.at(loopback(7));
    EXPECT_STREQ(server.address, "127.0.0.7");
    EXPECT_EQ(server.ip, loopback(7));
    EXPECT_STREQ(server.hostName, c.hostName);
    EXPECT_STREQ(server.cpu, c.cpu);
    EXPECT_EQ(server.accessibility, Server::kLan);
    EXPECT_EQ(server.installState, c.state);
    EXPECT_GE(server.last_seen, before);
    EXPECT_LE(server.last_seen, std::time(nullptr));
}

// Status 0 tells "status used" (kInstalled) from "no status" (kConfigured
// for a named host) where the readings differ.
INSTANTIATE_TEST_SUITE_P(
    Shapes, AnnouncementShape,
    ::testing::Values(
        ShapeCase{"Full", announcement("box.lan", "arm", "x", "16"), "box.lan", "arm", Server::kConfigured},
        ShapeCase{"FullStatusClear", announcement("box.lan", "arm", "x", "0"), "box.lan", "arm",
                  Server::kInstalled},
        ShapeCase{"Oldest", "Hello there. I am at 127.0.0.7. Time is 1234 and I am hungry.", "legacy", "",
                  Server::kUninstalled},
        ShapeCase{"OldestWithOtherWhiteSpace", "Hello there.I am at 127.0.0.7.\n\tTime is 1234   and I am hungry.",
                  "legacy", "", Server::kUninstalled},
        ShapeCase{"HostNameEmpty", announcement("", "arm", "x", "16"), "", "arm", Server::kConfigured},
        ShapeCase{"HostNameEmptyStatusUnreadable", announcement("", "arm", "x", "?"), "", "arm",
                  Server::kInstalled},
        ShapeCase{"HostNameAndDistributionEmpty", announcement("", "arm", "", "16"), "", "arm",
                  Server::kConfigured},
        ShapeCase{"DistributionEmpty", announcement("box.lan", "arm", "", "0"), "box.lan", "arm",
                  Server::kConfigured},
        ShapeCase{"ProcessorEmpty", announcement("box.lan", "", "x", "0"), "box.lan", "", Server::kConfigured},
        ShapeCase{"HostNameAndProcessorEmpty", announcement("", "", "x", "16"), "", "", Server::kInstalled},
        ShapeCase{"StatusMissing", announcement("box.lan", "arm", "x", ""), "box.lan", "arm",
                  Server::kConfigured},
        ShapeCase{"LegacyInCapitalsStatusUnreadable", announcement("LEGACY", "arm", "x", "n/a"), "LEGACY", "arm",
                  Server::kUninstalled},
        ShapeCase{"TextAfterTheStatus", announcement("box.lan", "arm", "x", "16") + "trailing", "box.lan", "arm",
                  Server::kConfigured}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// A datagram from another source marks the end of what was sent before it.
TEST_F(Listening, IgnoresWhatIsNoAnnouncement)
{
    const std::vector<std::string> ignored = {
        "Hello there. I am at 127.0.0.7. Time is 0 and I am hungry.",
        "Hello there. I am at 0.0.0.0. Time is 1234 and I am hungry.",
        announcement("box.lan", "arm", "x", "16").replace(0, 5, "Howdy"),
        "Hello there. I am at 127.0.0.7. Time is soon and I am hungry.",
        "Hello there. I am at 127.0.0.7.",
        "",
        std::string(1, '\0') + "Hello there. I am at 127.0.0.7. Time is 1234 and I am hungry.",
    };
    unsigned int last = 10;
    for (const std::string& text : ignored)
        sendFrom("127.0.0." + std::to_string(++last), text);
    sendFrom("127.0.0.99", announcement("box.lan", "arm", "x", "16"));
    expectRecorded(loopback(99));

    const auto servers = search.Servers();
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers.begin()->first, loopback(99));
}

TEST_F(Listening, RecordsTheSourceAddressNotTheAnnouncedOne)
{
    sendFrom("127.0.0.9", "Hello there. I am at 10.0.0.7. Time is 1234 and I am hungry.");
    expectRecorded(loopback(9));
    EXPECT_STREQ(search.Servers().at(loopback(9)).address, "127.0.0.9");
}

TEST_F(Listening, KeepsTheFirstAnnouncementOfEachSource)
{
    sendFrom("127.0.0.5", announcement("first.lan", "arm", "x", "16"));
    expectRecorded(loopback(5));
    // Kept from the first record, to prove below that the second datagram did not refresh it.
    const std::time_t firstSeen = search.Servers().at(loopback(5)).last_seen;

    // Past the next second, so that a later last_seen would show.
    std::this_thread::sleep_for(1100ms);
    // Same source with every field changed. None of these values may appear, because a source that
    // is already recorded is left alone.
    sendFrom("127.0.0.5", announcement("second.lan", "x86", "y", "0"));
    // A fresh source, sent after the repeat; once it is recorded, the repeat has been handled.
    sendFrom("127.0.0.6", announcement("marker.lan", "arm", "x", "16"));
    expectRecorded(loopback(6));

    const Server server = search.Servers().at(loopback(5));
    EXPECT_STREQ(server.hostName, "first.lan");
    EXPECT_STREQ(server.cpu, "arm");
    EXPECT_EQ(server.installState, Server::kConfigured);
    EXPECT_EQ(server.last_seen, firstSeen);
}

TEST_F(Listening, OrdersServersByAddressNumberNotText)
{
    sendFrom("127.0.0.20", announcement("twenty", "arm", "x", "16"));
    sendFrom("127.0.0.3", announcement("three", "arm", "x", "16"));
    expectRecorded(loopback(20));
    expectRecorded(loopback(3));

    std::vector<std::string> order;
    for (const auto& entry : search.Servers())
        order.push_back(entry.second.address);
    EXPECT_EQ(order, (std::vector<std::string>{"127.0.0.3", "127.0.0.20"}));
}

// More sources than the table holds: the first ones heard fill it, later
// new sources are ignored (although their addresses sort first), and the
// sources already recorded keep their first announcement.
TEST_F(Listening, StopsTakingNewSourcesAtTheBoundAndKeepsTheFirstOnes)
{
    // Every late address is numerically below every early one. A table that kept the lowest
    // addresses, rather than the first ones heard, would therefore swap early entries for late
    // ones.
    const uint32_t early = 0x7F020001u; // 127.2.0.1 on
    const uint32_t late = 0x7F010001u;  // 127.1.0.1 on, below every early one
    std::vector<std::pair<uint32_t, std::string>> flood;
    // Newest address first, so that arrival and address order differ.
    for (uint32_t i = CServerInfo::kMaxServers; i-- > 0;)
        flood.emplace_back(early + i, announcement("first-" + std::to_string(i), "arm", "x", "16"));
    // 64 new sources after the table is full; every one of them must be ignored.
    for (uint32_t i = 0; i < 64; ++i)
        flood.emplace_back(late + i, announcement("late-" + std::to_string(i), "arm", "x", "16"));
    // A repeat from early, whose record must keep the host name first-0.
    flood.emplace_back(early, announcement("again", "x86", "y", "0"));
    // The socket's drop count is read before and after the flood. If any datagram was dropped, the
    // table proves nothing about the listener.
    const QueueState before = announcementQueue();
    sendPaced(flood);
    // Ends the listener before the table is read, so that no late arrival can change it.
    search.Stop();
    ASSERT_EQ(announcementQueue().drops, before.drops) << "the test lost datagrams: nothing to conclude";

    const auto servers = search.Servers();
    ASSERT_EQ(servers.size(), CServerInfo::kMaxServers);
    // Walking the map in key order, the entries must be early, early+1, and so on, each with the
    // host name sent from that source. With exactly kMaxServers rows, neither the late sources nor
    // the repeat left a trace.
    uint32_t expected = early;
    for (const auto& entry : servers)
    {
        ASSERT_EQ(entry.first, expected) << "not the first sources, or not in address order";
        EXPECT_EQ(std::string(entry.second.hostName), "first-" + std::to_string(expected - early));
        ++expected;
    }
}

TEST_F(Listening, ReadsOnlyTheFirst255BytesOfADatagram)
{
    const std::string full = announcement("box.lan", "", "", "");
    // head ends just after the opening of the processor field, so everything after it in the
    // datagram is processor text.
    const std::string head = full.substr(0, full.find("CPU:<") + 5);
    // Pads the text to 300 bytes, with the closing '>' at the last byte. The closing mark
    // therefore lies beyond the 255 bytes that are read.
    const std::string text = head + std::string(300 - head.size() - 1, 'c') + ">";
    ASSERT_EQ(text.size(), 300u);
    sendFrom("127.0.0.7", text);
    expectRecorded(loopback(7));

    const Server server = search.Servers().at(loopback(7));
    EXPECT_STREQ(server.hostName, "box.lan");
    // The processor holds exactly the c's that fit in the first 255 bytes, that is, 255 minus the
    // length of head.
    EXPECT_EQ(std::string(server.cpu), std::string(255 - head.size(), 'c'));
}

TEST_F(Listening, EndsOnAStopRequestAndFreesThePort)
{
    search.Stop();
    // After Stop, the port can be bound again, and done reads 1 under mux, the lock the listener
    // writes it under.
    EXPECT_TRUE(portFree());
    wxMutexLocker lock(search.info.mux);
    EXPECT_EQ(search.info.done, 1);
}

TEST_F(Listening, CountsTheSecondsSinceItBegan)
{
    std::this_thread::sleep_for(1100ms);
    wxMutexLocker lock(search.info.mux);
    // seconds is read under mux in milliseconds. After 1.1 s it holds at least 1000, and a
    // remainder of 0 shows that it grows by whole seconds only.
    const long long ms = search.info.seconds.GetMilliseconds().GetValue();
    EXPECT_GE(ms, 1000);
    EXPECT_EQ(ms % 1000, 0);
}
