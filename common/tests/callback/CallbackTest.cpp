/*
 * Checks the Callback list that chains connected nodes. Connecting answers increasing ids. Calling
 * runs every node in connection order, passes both parameters on and ORs their int answers.
 * Disconnecting by id unlinks one node, and a list with no node answers -1. FixedNode records
 * which node ran in a vector shared by all nodes of a test, so the call order can be asserted.
 * Receiver shows a bound member function that takes only the first parameter.
 */
#include "common/framework/callback/Callback.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace
{
// A node answering a fixed value and noting its call and both parameters.
class FixedNode : public CallbackFunction<int, const void*, const void*>
{
public:
    FixedNode(std::vector<std::string>& calls, std::string label, int answer)
        : m_calls(calls), m_label(std::move(label)), m_answer(answer)
    {
    }
    // Records its label before answering, so a node that ran leaves a trace even when its answer
    // is lost in the OR. The reference member means the calls vector must outlive the node.
    int func(const void* p1, const void* p2) override
    {
        m_calls.push_back(m_label);
        lastP1 = p1;
        lastP2 = p2;
        return m_answer;
    }
    const void* lastP1 = nullptr;
    const void* lastP2 = nullptr;

private:
    std::vector<std::string>& m_calls;
    std::string m_label;
    int m_answer;
};

struct Receiver
{
    // Dereferences only the first pointer as a string; the test passes a second string to show it
    // is ignored.
    void take(const std::string* text) { received.push_back(*text); }
    std::vector<std::string> received;
};
}

TEST(Callback, EmptyListAnswersMinusOne)
{
    Callback callback;
    // Both the named method and the call operator answer -1 with no node connected.
    EXPECT_EQ(callback.callback(nullptr, nullptr), -1);
    EXPECT_EQ(callback(nullptr, nullptr), -1);
}

TEST(Callback, BoundMemberReceivesTheFirstParameterOnly)
{
    Receiver receiver;
    Callback callback;
    // A bound object and member pointer are connected as one node and get id 1 as the first
    // connection.
    EXPECT_EQ(callback.connectCallback(&receiver, &Receiver::take), 1);

    const std::string first = "first";
    const std::string second = "second";
    // A bound member adds nothing to the result, so the call answers 0.
    EXPECT_EQ(callback(&first, &second), 0);
    EXPECT_THAT(receiver.received, ElementsAre("first"));
}

TEST(Callback, ResultsAreCombinedWithBitwiseOrInConnectionOrder)
{
    std::vector<std::string> calls;
    Callback callback;
    callback.connectCallback(new FixedNode(calls, "one", 1));
    callback.connectCallback(new FixedNode(calls, "two", 2));
    auto* last = new FixedNode(calls, "four", 4);
    callback.connectCallback(last);

    int a = 0;
    int b = 0;
    // 1 | 2 | 4 = 7; distinct bits show that every node's answer reached the result.
    EXPECT_EQ(callback.callback(&a, &b), 7);
    EXPECT_THAT(calls, ElementsAre("one", "two", "four"));
    EXPECT_EQ(last->lastP1, &a);
    EXPECT_EQ(last->lastP2, &b);
}

TEST(Callback, IdsAreNeverReusedAndDisconnectKeepsTheOrder)
{
    std::vector<std::string> calls;
    Callback callback;
    EXPECT_EQ(callback.connectCallback(new FixedNode(calls, "1", 0)), 1);
    EXPECT_EQ(callback.connectCallback(new FixedNode(calls, "2", 0)), 2);
    EXPECT_EQ(callback.connectCallback(new FixedNode(calls, "3", 0)), 3);

    // Node 3 stays after node 1, and the next id is 4 rather than the freed 2.
    EXPECT_EQ(callback.disconnectCallback(2), 0);
    callback(nullptr, nullptr);
    EXPECT_THAT(calls, ElementsAre("1", "3"));
    EXPECT_EQ(callback.connectCallback(new FixedNode(calls, "4", 0)), 4);
}

TEST(Callback, DisconnectingHeadAndOnlyNodes)
{
    std::vector<std::string> calls;
    Callback callback;
    callback.connectCallback(new FixedNode(calls, "1", 1));
    callback.connectCallback(new FixedNode(calls, "2", 2));

    // Removing the head leaves node 2 first; removing it too gives back the empty list that
    // answers -1.
    callback.disconnectCallback(1);
    EXPECT_EQ(callback(nullptr, nullptr), 2);
    callback.disconnectCallback(2);
    EXPECT_EQ(callback(nullptr, nullptr), -1);
    EXPECT_THAT(calls, ElementsAre("2"));
}

TEST(Callback, UnknownIdsChangeNothing)
{
    std::vector<std::string> calls;
    Callback callback;
    callback.connectCallback(new FixedNode(calls, "1", 1));
    // An unknown id and a repeated disconnect also answer 0, so the return value cannot tell a
    // removal from a miss.
    EXPECT_EQ(callback.disconnectCallback(9), 0);
    EXPECT_EQ(callback.disconnectCallback(1), 0);
    EXPECT_EQ(callback.disconnectCallback(1), 0);
    EXPECT_EQ(callback(nullptr, nullptr), -1);
}
