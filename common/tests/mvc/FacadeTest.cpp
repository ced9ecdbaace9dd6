/*
 * Exercises the MVC facade's notification delivery and its registries through recording
 * participants from Recorders.h that append to a shared Journal. A notification name maps in
 * observerMap to observers, which are called in registration order whether they wrap a mediator, a
 * command or a plain IObserver; a mediator gets one observer for all its interests. The tests also
 * fix ownership: the facade deletes the participants and observers it holds, once each, on Cleanup
 * or removal, but never a duplicate mediator it ignored or a proxy it replaced.
 * Facade::getInstance finds facades by key, with the facade built last under a key winning.
 */
#include "Recorders.h"

#include "common/framework/MVC/notification/CommandObserver.h"
#include "common/framework/MVC/notification/Notification.h"
#include "common/framework/MVC/notification/Observer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

using ::testing::ElementsAre;

namespace
{
class FacadeTest : public ::testing::Test
{
protected:
    // Declared before the facade, which deletes observers that count here.
    int deliveries = 0;
    int deletions = 0;
    // Shared log that every recording participant appends to, in the order things happen.
    Journal journal;
    std::unique_ptr<TestFacade> facade{new TestFacade("TestFacade")};
};

// An observer that counts its deliveries and its own deletion.
class CountingObserver : public IObserver
{
public:
    CountingObserver(int& deliveries, int& deletions) : m_deliveries(deliveries), m_deletions(deletions) {}
    ~CountingObserver() override { ++m_deletions; }
    void notifyObserver(INotification*) override { ++m_deliveries; }

private:
    int& m_deliveries;
    int& m_deletions;
};
}

// Sending a name with no observer does nothing and raises no error.
TEST_F(FacadeTest, NameWithoutObserverReachesNobody)
{
    facade->sendNotification("nobody", nullptr, nullptr);
    EXPECT_TRUE(journal.entries.empty());
}

TEST_F(FacadeTest, DeliversInRegistrationOrderAcrossCommandsAndMediators)
{
    auto* first = new RecordingMediator(journal, "First", {"ping"});
    auto* command = new RecordingCommand(journal, "command");
    auto* second = new RecordingMediator(journal, "Second", {"ping"});
    facade->registerMediator(first);
    facade->registerCommand("ping", command);
    facade->registerMediator(second);

    facade->sendNotification("ping", nullptr, nullptr);
    // Names match case-sensitively, so "PING" reaches nobody; commands and mediators are not
    // grouped by kind but called in registration order.
    facade->sendNotification("PING", nullptr, nullptr);

    EXPECT_THAT(journal.entries, ElementsAre("First got ping", "command ran ping", "Second got ping"));
}

TEST_F(FacadeTest, OneObserverServesEveryInterestOfAMediator)
{
    facade->registerMediator(new RecordingMediator(journal, "M", {"a", "b", "a"}));
    facade->sendNotification("a", nullptr, nullptr);
    facade->sendNotification("b", nullptr, nullptr);

    // "a" appears twice among the interests and is delivered twice, yet all three map entries
    // point at one observer object.
    EXPECT_THAT(journal.entries, ElementsAre("M got a", "M got a", "M got b"));
    std::set<IObserver*> distinct;
    for (const auto& entry : facade->observerMap)
        distinct.insert(entry.second);
    EXPECT_EQ(distinct.size(), 1u);
}

TEST_F(FacadeTest, SecondMediatorUnderTakenNameIsIgnoredAndStaysCallers)
{
    auto* original = new RecordingMediator(journal, "M", {"a"}, "original");
    // The duplicate stays with the unique_ptr: the facade neither keeps nor deletes it and never
    // sets its facade, so getFacade stays null.
    std::unique_ptr<RecordingMediator> duplicate(new RecordingMediator(journal, "M", {"a", "b"}, "duplicate"));
    facade->registerMediator(original);
    facade->registerMediator(duplicate.get());

    facade->sendNotification("a", nullptr, nullptr);
    facade->sendNotification("b", nullptr, nullptr);

    EXPECT_THAT(journal.entries, ElementsAre("original got a"));
    EXPECT_EQ(facade->retrieveMediator("M"), original);
    EXPECT_EQ(duplicate->getFacade(), nullptr);
}

TEST_F(FacadeTest, ObserverAddedDuringDeliveryWaitsForTheNextOne)
{
    auto* command = new RecordingCommand(journal, "command");
    // Registers a mediator during the first delivery. The journal shows it is called only on the
    // second send, so a delivery walks the observers as they stood when it began.
    command->onExecute = [&](INotification*) {
        if (!facade->retrieveMediator("Late"))
            facade->registerMediator(new RecordingMediator(journal, "Late", {"go"}));
    };
    facade->registerCommand("go", command);

    facade->sendNotification("go", nullptr, nullptr);
    facade->sendNotification("go", nullptr, nullptr);

    EXPECT_THAT(journal.entries, ElementsAre("command ran go", "command ran go", "Late got go"));
}

TEST_F(FacadeTest, InnerNotificationIsDeliveredBeforeTheOuterGoesOn)
{
    auto* relay = new RecordingMediator(journal, "Relay", {"outer"});
    // The nested send is delivered in full first, and only then does the outer delivery go on to
    // the next observer.
    relay->onNotification = [&](INotification*) { relay->sendNotification("inner", nullptr, nullptr); };
    facade->registerMediator(relay);
    facade->registerMediator(new RecordingMediator(journal, "Listener", {"inner", "outer"}));

    facade->sendNotification("outer", nullptr, nullptr);

    EXPECT_THAT(journal.entries, ElementsAre("Relay got outer", "Listener got inner", "Listener got outer"));
}

TEST_F(FacadeTest, ThrowingObserverStopsDeliveryAndReachesTheSender)
{
    auto* thrower = new RecordingMediator(journal, "Thrower", {"x"});
    thrower->onNotification = [](INotification*) { throw std::runtime_error("refused"); };
    facade->registerMediator(thrower);
    facade->registerObserver("x", new CountingObserver(deliveries, deletions));

    // The exception leaves sendNotification, and the observer registered after the thrower is
    // never called, so deliveries stays 0.
    EXPECT_THROW(facade->sendNotification("x", nullptr, nullptr), std::runtime_error);
    EXPECT_EQ(deliveries, 0);
}

TEST_F(FacadeTest, ThrownDeliveryStillDeletesTheNotification)
{
    // The sanitizer build reports the notification if it leaks.
    auto* command = new RecordingCommand(journal, "command");
    command->onExecute = [](INotification*) { throw 42; };
    facade->registerCommand("x", command);
    // Both a send through the command itself and one through the facade throw; in each case the
    // notification made for that send must still be freed.
    EXPECT_THROW(command->sendNotification("x", nullptr, nullptr), int);
    EXPECT_THROW(facade->sendNotification("x", nullptr, nullptr), int);
}

TEST_F(FacadeTest, RegistryFindsFacadesByKey)
{
    EXPECT_EQ(Facade::getInstance("TestFacade"), facade.get());
    EXPECT_EQ(Facade::getInstance("NeverBuilt"), nullptr);

    TestFacade second("TestFacade");
    // Building a second facade under the same key replaces the registry entry, so the lookup now
    // finds the newer one.
    EXPECT_EQ(Facade::getInstance("TestFacade"), &second);
}

TEST_F(FacadeTest, CleanupUnregistersTheKey)
{
    facade->Cleanup();
    EXPECT_EQ(Facade::getInstance("TestFacade"), nullptr);
}

TEST_F(FacadeTest, RetrieveUnknownNamesAddsNothing)
{
    // Looking up unknown names must not insert empty entries, as operator[] on a map would.
    EXPECT_EQ(facade->retrieveProxy("missing"), nullptr);
    EXPECT_EQ(facade->retrieveMediator("missing"), nullptr);
    EXPECT_TRUE(facade->proxyMap.empty());
    EXPECT_TRUE(facade->mediatorMap.empty());
}

TEST_F(FacadeTest, CleanupDeletesEveryParticipantAndObserverOnce)
{
    facade->registerProxy(new RecordingProxy(journal, "P"));
    facade->registerMediator(new RecordingMediator(journal, "M", {"a", "b"}));
    facade->registerCommand("c", new RecordingCommand(journal, "C"));
    facade->registerObserver("a", new CountingObserver(deliveries, deletions));
    // Clears the registration entries so that only deletions are compared below.
    journal.entries.clear();

    facade->Cleanup();
    // Cleanup deletes the proxy, then the mediator, then the command, plus the hand-registered
    // observer once; destroying the facade afterwards deletes nothing again.
    EXPECT_THAT(journal.entries, ElementsAre("delete P", "delete M", "delete C"));
    EXPECT_EQ(deletions, 1);
    EXPECT_TRUE(facade->observerMap.empty());

    facade.reset();
    EXPECT_EQ(journal.entries.size(), 3u);
    EXPECT_EQ(deletions, 1);
}

TEST_F(FacadeTest, ReplacedProxyIsNoLongerOwned)
{
    // Registering a second proxy under the same name replaces the first, which the facade then no
    // longer deletes, so the unique_ptr frees it and Cleanup logs only one "delete P".
    std::unique_ptr<RecordingProxy> first(new RecordingProxy(journal, "P"));
    facade->registerProxy(first.get());
    auto* second = new RecordingProxy(journal, "P");
    facade->registerProxy(second);
    EXPECT_EQ(facade->retrieveProxy("P"), second);
    facade->Cleanup();
    EXPECT_THAT(journal.entries, ElementsAre("P registered", "P registered", "delete P"));
}

TEST_F(FacadeTest, RemovedParticipantsReceiveNothingMore)
{
    facade->registerMediator(new RecordingMediator(journal, "M", {"a"}));
    facade->registerCommand("a", new RecordingCommand(journal, "C"));
    facade->registerProxy(new RecordingProxy(journal, "P"));
    journal.entries.clear();

    facade->removeMediator("M");
    facade->removeCommand("a");
    facade->removeProxy("P");
    // Removing a proxy that is already gone deletes nothing twice.
    facade->removeProxy("P");
    facade->sendNotification("a", nullptr, nullptr);

    EXPECT_THAT(journal.entries, ElementsAre("delete M", "delete C", "delete P"));
    EXPECT_TRUE(facade->observerMap.empty());
}

// Observers made by hand for a participant go with it, wherever they stand;
// an observer of a participant that stays keeps delivering.
TEST_F(FacadeTest, RemovingAParticipantTakesOutEveryObserverOfIt)
{
    auto* mediator = new RecordingMediator(journal, "M", {"a"});
    auto* command = new RecordingCommand(journal, "C");
    auto* other = new RecordingMediator(journal, "N", {});
    facade->registerMediator(mediator);
    facade->registerMediator(other);
    facade->registerCommand("a", command);
    facade->registerObserver("b", new Observer(mediator));
    facade->registerObserver("b", new CommandObserver(command));
    facade->registerObserver("a", new Observer(other));
    facade->registerObserver("b", new Observer(other));
    facade->registerObserver("b", new CountingObserver(deliveries, deletions));

    // Seven entries before removal: M under "a" and "b", C under "a" and "b", and N under "a" and
    // "b" plus the counting one under "b". Removing M and C takes out four, leaving three; the
    // counting observer delivers once and is not deleted.
    facade->removeMediator("M");
    facade->removeCommand("a");
    journal.entries.clear();
    facade->sendNotification("a", nullptr, nullptr);
    facade->sendNotification("b", nullptr, nullptr);

    EXPECT_THAT(journal.entries, ElementsAre("N got a", "N got b"));
    EXPECT_EQ(deliveries, 1);
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(facade->observerMap.size(), 3u);
}

// clone copies the name and the two parameter pointers, not what they point at, and deleting the
// clone leaves the pointed-to ints unchanged.
TEST(Notification, CloneCopiesNameAndPointersOnly)
{
    int first = 1;
    int second = 2;
    Notification original("name", &first, &second);
    std::unique_ptr<INotification> copy(original.clone());

    EXPECT_NE(copy.get(), &original);
    EXPECT_EQ(copy->getName(), "name");
    EXPECT_EQ(copy->getParam1(), &first);
    EXPECT_EQ(copy->getParam2(), &second);
    copy.reset();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}
