/*
 * Tests, without the network, the server record, kpLocatorThread::SetServerStatus and
 * LocalSubnets. The record's default state, copying, assignment and GetSubDomain are checked field
 * by field. SetServerStatus is checked as a table that maps an address, a host name and a status
 * to the install state it must yield. LocalSubnets is checked both with subnets given by hand and
 * with those read from the interfaces of the test's namespace.
 */
#include "locator/CServerInfo.h"
#include "locator/LocalSubnets.h"
#include "locator/kpLocatorThread.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using Server = CServerInfo::CServer;

namespace
{
// Sets only the address and the host name. strcpy needs each text to fit its array in the record.
Server record(const char* address, const char* hostName)
{
    Server server;
    std::strcpy(server.address, address);
    std::strcpy(server.hostName, hostName);
    return server;
}
}

// The default install state is read through GetInstalledState, which is the accessor the status
// tests also check.
TEST(ServerRecord, StartsEmptyAndUndetermined)
{
    Server server;
    EXPECT_STREQ(server.address, "");
    EXPECT_STREQ(server.hostName, "");
    EXPECT_STREQ(server.cpu, "");
    EXPECT_EQ(server.last_seen, 0);
    EXPECT_EQ(server.ip, 0u);
    EXPECT_EQ(server.accessibility, Server::kUndetermine);
    EXPECT_EQ(server.GetInstalledState(), Server::kUnInitialized);
}

TEST(ServerRecord, CopiesAndAssignsEveryField)
{
    Server server = record("127.0.0.7", "box.lan");
    std::strcpy(server.cpu, "arm");
    server.last_seen = 42;
    server.ip = 0x7F000007;
    server.accessibility = Server::kLan;
    server.installState = Server::kConfigured;

    // The copy constructor and copy assignment are both checked, through one loop over their two
    // results.
    const Server copy(server);
    Server assigned;
    assigned = server;
    for (const Server* other : {&copy, static_cast<const Server*>(&assigned)})
    {
        EXPECT_STREQ(other->address, "127.0.0.7");
        EXPECT_STREQ(other->hostName, "box.lan");
        EXPECT_STREQ(other->cpu, "arm");
        EXPECT_EQ(other->last_seen, 42);
        EXPECT_EQ(other->ip, 0x7F000007u);
        EXPECT_EQ(other->accessibility, Server::kLan);
        EXPECT_EQ(other->installState, Server::kConfigured);
    }

    // Assigns the record to itself through a reference; the host name must survive
    // self-assignment.
    Server& self = assigned;
    assigned = self;
    EXPECT_STREQ(assigned.hostName, "box.lan");
}

// Shorter texts assigned over longer ones must end at the new terminator, with no tail left from
// the old text.
TEST(ServerRecord, AssignmentOverwritesALongerText)
{
    Server target = record("127.0.0.100", "a-much-longer-host-name.example");
    target = record("127.0.0.1", "box");
    EXPECT_STREQ(target.address, "127.0.0.1");
    EXPECT_STREQ(target.hostName, "box");
}

// A host name, the buffer size given to GetSubDomain, and the text the buffer must then hold.
struct SubDomainCase
{
    const char* hostName;
    int size;
    const char* expected;
};

class SubDomain : public ::testing::TestWithParam<SubDomainCase>
{
};

TEST_P(SubDomain, IsTheFirstLabelWithinTheBuffer)
{
    // The result is the host name up to its first dot, cut to size-1 characters to leave room for
    // the terminator. For example, storage with size 5 gives stor, box with size 4 fits exactly,
    // and size 1 gives an empty text.
    const SubDomainCase& c = GetParam();
    const Server server = record("127.0.0.7", c.hostName);
    char buffer[64];
    // The buffer is filled with 'x' and has no terminator, so a row can match only if GetSubDomain
    // writes the terminator itself.
    std::memset(buffer, 'x', sizeof buffer);
    // It answers the same buffer it was given.
    EXPECT_EQ(server.GetSubDomain(buffer, c.size), buffer);
    EXPECT_STREQ(buffer, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Names, SubDomain,
                         ::testing::Values(SubDomainCase{"box.lan", 64, "box"},
                                           SubDomainCase{"box", 64, "box"},
                                           SubDomainCase{"", 64, ""},
                                           SubDomainCase{".lan", 64, ""},
                                           SubDomainCase{"storage.home.lan", 5, "stor"},
                                           SubDomainCase{"box.lan", 4, "box"},
                                           SubDomainCase{"box.lan", 1, ""}));

TEST(ServerRecord, SubDomainLeavesABufferWithNoRoomAlone)
{
    const Server server = record("127.0.0.7", "box.lan");
    char buffer[4] = {'x', 'y', 'z', '\0'};
    // Size 0 leaves no room even for a terminator, so the buffer keeps xyz untouched.
    EXPECT_EQ(server.GetSubDomain(buffer, 0), buffer);
    EXPECT_STREQ(buffer, "xyz");
}

struct StatusCase
{
    const char* address;
    const char* hostName;
    long status;
    Server::InstallState expected;
};

class ServerStatus : public ::testing::TestWithParam<StatusCase>
{
};

// Rules shown by the rows: an empty address gives kUnInitialized whatever the rest. With an
// address and status -1, an empty host gives kInstalled, and a host named legacy in any letter
// case gives kUninstalled, but legacy.lan does not. Otherwise the result is kConfigured. Statuses
// 0 and 0x0F give kInstalled, even for legacy; statuses 16 and 0x31 give kConfigured.
TEST_P(ServerStatus, FollowsAddressHostNameAndStatus)
{
    const StatusCase& c = GetParam();
    Server server = record(c.address, c.hostName);
    kpLocatorThread::SetServerStatus(server, c.status);
    EXPECT_EQ(server.GetInstalledState(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ServerStatus,
    ::testing::Values(StatusCase{"", "box", 16, Server::kUnInitialized},
                      StatusCase{"", "", -1, Server::kUnInitialized},
                      StatusCase{"127.0.0.7", "", -1, Server::kInstalled},
                      StatusCase{"127.0.0.7", "legacy", -1, Server::kUninstalled},
                      StatusCase{"127.0.0.7", "LeGaCy", -1, Server::kUninstalled},
                      StatusCase{"127.0.0.7", "legacy.lan", -1, Server::kConfigured},
                      StatusCase{"127.0.0.7", "box", -1, Server::kConfigured},
                      StatusCase{"127.0.0.7", "box", 16, Server::kConfigured},
                      StatusCase{"127.0.0.7", "box", 0x31, Server::kConfigured},
                      StatusCase{"127.0.0.7", "box", 0, Server::kInstalled},
                      StatusCase{"127.0.0.7", "box", 0x0F, Server::kInstalled},
                      StatusCase{"127.0.0.7", "legacy", 0, Server::kInstalled},
                      StatusCase{"127.0.0.7", "", 16, Server::kConfigured}));

TEST(LocalSubnets, ContainsOnlyAddressesOnAnAttachedSubnet)
{
    const LocalSubnets subnets({{0xC0A80105u, 0xFFFFFF00u},   // 192.168.1.5/24
                                {0x0A000001u, 0xFFFFFFFFu}}); // a point-to-point peer
    EXPECT_TRUE(subnets.Contains(0xC0A80101u));
    EXPECT_TRUE(subnets.Contains(0xC0A801FEu));
    EXPECT_TRUE(subnets.Contains(0x0A000001u));
    EXPECT_FALSE(subnets.Contains(0xC0A80201u));
    EXPECT_FALSE(subnets.Contains(0x0A000002u));
    EXPECT_FALSE(subnets.Contains(0x7F000001u));
    EXPECT_FALSE(LocalSubnets().Contains(0x7F000001u));
}

// The test's namespace has loopback alone, up.
TEST(LocalSubnets, AreReadFromTheInterfacesWithTheirNetmasks)
{
    const LocalSubnets subnets = LocalSubnets::FromInterfaces();
    EXPECT_TRUE(subnets.Contains(0x7F000001u));
    EXPECT_TRUE(subnets.Contains(0x7F000014u));
    EXPECT_TRUE(subnets.Contains(0x7FFFFFFEu));
    EXPECT_FALSE(subnets.Contains(0xC0000201u)); // 192.0.2.1
    EXPECT_FALSE(subnets.Contains(0x0A000007u)); // 10.0.0.7
}
