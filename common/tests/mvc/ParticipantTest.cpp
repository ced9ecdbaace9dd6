/*
 * Checks how MVC participants find their facade: a Notifier binds to the first key that names a
 * live facade and keeps it, registering a command binds it to the facade that registers it, and a
 * proxy sends through the facade it was initialised with even while another facade registers it.
 * The shared Journal records registrations and deliveries in order.
 */
#include "Recorders.h"

#include "common/framework/MVC/notification/Notifier.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

TEST(Notifier, FirstKeyThatFindsAFacadeWins)
{
    TestFacade first("First");
    TestFacade second("Second");
    Notifier notifier;

    notifier.initialize("Nothing");
    EXPECT_EQ(notifier.getFacade(), nullptr);
    // No facade has the key Nothing, so the call before left the notifier unbound; First binds it
    // here, and the later Second call does not rebind it.
    notifier.initialize("First");
    notifier.initialize("Second");
    EXPECT_EQ(notifier.getFacade(), &first);
}

TEST(Participants, CommandIsBoundByTheFacadeThatRegistersIt)
{
    Journal journal;
    TestFacade facade("Commands");
    auto* command = new RecordingCommand(journal, "C");
    EXPECT_EQ(command->getFacade(), nullptr);
    facade.registerCommand("run", command);
    EXPECT_EQ(command->getFacade(), &facade);
}

TEST(Participants, ProxySendsToTheFacadeItWasInitialisedWith)
{
    Journal journal;
    TestFacade home("Home");
    TestFacade other("Other");
    home.registerMediator(new RecordingMediator(journal, "HomeListener", {"hello"}));
    other.registerMediator(new RecordingMediator(journal, "OtherListener", {"hello"}));

    auto* proxy = new RecordingProxy(journal, "P");
    proxy->initialize("Home");
    // The send happens inside onRegister, while other is registering the proxy, so the journal
    // shows which facade the proxy used at that moment.
    proxy->onRegistered = [&] { proxy->sendNotification("hello", nullptr, nullptr); };
    other.registerProxy(proxy);
    proxy->initialize("Other");

    EXPECT_THAT(journal.entries, ElementsAre("P registered", "HomeListener got hello"));
    EXPECT_EQ(other.retrieveProxy("P"), proxy);
}

TEST(ParticipantsDeathTest, UnboundProxyStopsWithTheAssertionLine)
{
    Journal journal;
    RecordingProxy proxy(journal, "Unbound");
    EXPECT_DEATH(proxy.sendNotification("x", nullptr, nullptr),
                 "^common/framework/MVC/notification/Notifier\\.cpp:[0-9]+: failed assertion `this->facade'\n");
}
