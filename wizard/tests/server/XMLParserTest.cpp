/*
 * Tests the XML answer parser's four operations. Any answer that is empty, not well-formed, or
 * reports an error through a root code or an error child must raise a QuenlorException of the
 * expected type before any output is written. After that exception, the same parser object must
 * still read the next answer. The tests also cover success answers. The central login reads only
 * the first direct "session" child of the root. Boolean attributes count only the exact text
 * "true".
 */
#include "wizard/XMLParser.h"

#include "common/QuenlorException.h"

#include "ThrownBy.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{
using testpeer::thrownBy;
using Type = QuenlorException::ErrorType;

// One error answer and the exception it must raise. The nativeCode and text fields are compared
// only when the type is not XMLParserError.
struct Failure
{
    const char* answer;
    Type type;
    int nativeCode;
    std::string text;
};

void expectFailure(const QuenlorException& e, const Failure& expected)
{
    EXPECT_EQ(e.GetError(), expected.type);
    // The XML library's own code and text.
    if (expected.type == QuenlorException::XMLParserError)
    {
        // The library's own code and message are not fixed here, so the test only requires a
        // positive code and does not compare the message.
        EXPECT_GT(e.GetNativeError(), 0);
        return;
    }
    EXPECT_EQ(e.GetNativeError(), expected.nativeCode);
    EXPECT_EQ(std::string(e.what()), expected.text);
}

// A 5000-character text, so any cut in a long error text shows up as a mismatch.
const std::string longText(5000, 'd');

// Errors every operation raises alike, whatever it reads afterwards.
class ErrorAnswer : public ::testing::TestWithParam<Failure>
{
};

TEST_P(ErrorAnswer, EveryOperationRaisesItAndWritesNothing)
{
    const Failure& expected = GetParam();
    XMLParser parser;
    // Each output starts from a marked value, so the test can see that a throwing call leaves it
    // untouched.
    std::string auth = "a0", url = "u0", userURI = "r0";
    bool isAdmin = true, isEnabled = true;
    expectFailure(thrownBy([&] { parser.parseGetCSAuthentication(expected.answer, auth, url); }), expected);
    expectFailure(thrownBy([&] { parser.parseGetCPEAuthentication(expected.answer, userURI); }), expected);
    expectFailure(thrownBy([&] { parser.parseFetchUserURL(expected.answer, isAdmin); }), expected);
    expectFailure(thrownBy([&] { parser.parseFetchStashwellURL(expected.answer, isEnabled); }), expected);
    EXPECT_EQ(auth, "a0");
    EXPECT_EQ(url, "u0");
    EXPECT_EQ(userURI, "r0");
    EXPECT_TRUE(isAdmin);
    EXPECT_TRUE(isEnabled);

    // The parser holds no document afterwards: the next answer reads normally.
    parser.parseFetchUserURL("<user isAdmin=\"true\"/>", isAdmin);
    parser.parseFetchStashwellURL("<stashwell enabled=\"false\"/>", isEnabled);
    // isAdmin was already true, so only the change of isEnabled to false shows that the parser
    // read a fresh answer.
    EXPECT_TRUE(isAdmin);
    EXPECT_FALSE(isEnabled);
}

// The type raised when the answer itself reports an error through a code attribute or an error
// child, not when parsing fails.
const Type Peer = QuenlorException::ResponseExceptionError;

// Codes are read leniently and clamped to int: " +17z" gives 17, "abc" gives 0, and twenty nines
// give INT_MAX. A root code other than exactly "0" raises even when its value is 0 (" 0", "abc"),
// and an empty root code falls through to the error children. The first child whose code is not
// "0" supplies the code and msg. A child with no code still raises, with code 0.
INSTANTIATE_TEST_SUITE_P(
    Answers, ErrorAnswer,
    ::testing::Values(
        Failure{"", QuenlorException::ResponseParseFailure, 0, ""},
        Failure{"<a", QuenlorException::XMLParserError, 0, ""},
        Failure{"just text", QuenlorException::XMLParserError, 0, ""},
        Failure{"<a code=\"12\" description=\"bad\"/>", Peer, 12, "bad"},
        Failure{"<a code=\"abc\" description=\"x\"/>", Peer, 0, "x"},
        Failure{"<a code=\"-3\"/>", Peer, -3, ""},
        Failure{"<a code=\" 0\" description=\"blank\"/>", Peer, 0, "blank"},
        Failure{"<a code=\" +17z\"/>", Peer, 17, ""},
        // Beyond int: clamped rather than left to atoi's undefined result.
        Failure{"<a code=\"99999999999999999999\"/>", Peer, INT_MAX, ""},
        Failure{"<a code=\"-2147483648\"/>", Peer, INT_MIN, ""},
        Failure{"<a code=\"-99999999999\"/>", Peer, INT_MIN, ""},
        Failure{"<a code=\"2147483647\"/>", Peer, INT_MAX, ""},
        Failure{"<a><error code=\"0\"/><error code=\"12\" msg=\"m\"/></a>", Peer, 12, "m"},
        Failure{"<a code=\"\">text<!--c--><error code=\"7\" msg=\"late\"/></a>", Peer, 7, "late"},
        Failure{"<a><error msg=\"no code\"/></a>", Peer, 0, "no code"},
        Failure{"<a><error code=\"3\" msg=\"first\"/><error code=\"4\" msg=\"second\"/></a>", Peer, 3, "first"}));

// Both a root description and a child msg of 5000 characters must reach what() whole.
TEST(XMLParser, ErrorTextsOfThousandsOfCharactersArriveWhole)
{
    XMLParser parser;
    bool flag = false;
    const std::string rootError = "<a code=\"9\" description=\"" + longText + "\"/>";
    expectFailure(thrownBy([&] { parser.parseFetchUserURL(rootError, flag); }), {nullptr, Peer, 9, longText});
    const std::string childError = "<a><error code=\"9\" msg=\"" + longText + "\"/></a>";
    expectFailure(thrownBy([&] { parser.parseFetchUserURL(childError, flag); }), {nullptr, Peer, 9, longText});
}

// A root code of exactly "0" counts as success. The operation then reads isAdmin and never looks
// at the error child with code 5.
TEST(XMLParser, RootCodeZeroHidesTheChildErrors)
{
    XMLParser parser;
    bool isAdmin = false;
    parser.parseFetchUserURL("<a code=\"0\" isAdmin=\"true\"><error code=\"5\" msg=\"m\"/></a>", isAdmin);
    EXPECT_TRUE(isAdmin);
}

// When found is false, the call must raise CantGetRoot and leave both outputs as "old".
struct CentralAnswer
{
    const char* answer;
    bool found;
    const char* auth;
    const char* url;
};

class CentralLogin : public ::testing::TestWithParam<CentralAnswer>
{
};

TEST_P(CentralLogin, FindsTheFirstSessionChildOfTheRootOnly)
{
    XMLParser parser;
    std::string auth = "old", url = "old";
    if (GetParam().found)
    {
        parser.parseGetCSAuthentication(GetParam().answer, auth, url);
        EXPECT_EQ(auth, GetParam().auth);
        EXPECT_EQ(url, GetParam().url);
        return;
    }
    expectFailure(thrownBy([&] { parser.parseGetCSAuthentication(GetParam().answer, auth, url); }),
                  {nullptr, QuenlorException::CantGetRoot, 0, ""});
    EXPECT_EQ(auth, "old");
    EXPECT_EQ(url, "old");
}

// Only a direct child of the root named exactly "session" counts, and the match is case-sensitive.
// The first such child wins, and other attributes are ignored. A session element that is itself
// the root, or one nested under "wrap", is not found. A session without attributes yields two
// empty texts.
INSTANTIATE_TEST_SUITE_P(
    Answers, CentralLogin,
    ::testing::Values(
        CentralAnswer{"<r code=\"0\"><session auth=\"c\" url=\"https://n\"/></r>", true, "c", "https://n"},
        CentralAnswer{"<r>text<other/><session auth=\"c\" url=\"u\" nestrel=\"n\" username=\"x\"/></r>", true, "c",
                      "u"},
        CentralAnswer{"<r><session auth=\"1\" url=\"a\"/><session auth=\"2\" url=\"b\"/></r>", true, "1", "a"},
        CentralAnswer{"<r><session/></r>", true, "", ""},
        CentralAnswer{"<r><wrap><session auth=\"c\" url=\"u\"/></wrap></r>", false, "", ""},
        CentralAnswer{"<session auth=\"c\" url=\"u\"/>", false, "", ""},
        CentralAnswer{"<r><Session auth=\"c\" url=\"u\"/></r>", false, "", ""},
        CentralAnswer{"<r code=\"0\"/>", false, "", ""}));

// An empty value means the attribute is left out of the element altogether.
struct Flag
{
    const char* value;
    bool reads;
};

class Flags : public ::testing::TestWithParam<Flag>
{
};

TEST_P(Flags, OnlyExactlyTrueIsTrue)
{
    const std::string value = GetParam().value;
    XMLParser parser;
    // Both outputs start as the opposite of the expected reading, so a parser that left them
    // untouched would fail.
    bool isAdmin = !GetParam().reads, isEnabled = !GetParam().reads;
    parser.parseFetchUserURL(value.empty() ? "<user/>" : "<user isAdmin=\"" + value + "\"/>", isAdmin);
    parser.parseFetchStashwellURL(value.empty() ? "<s/>" : "<s enabled=\"" + value + "\"/>", isEnabled);
    EXPECT_EQ(isAdmin, GetParam().reads);
    EXPECT_EQ(isEnabled, GetParam().reads);
}

// Only the exact lower-case "true" sets a flag. "True", "1", "yes", " true" and a missing
// attribute all read as false.
INSTANTIATE_TEST_SUITE_P(Values, Flags,
                         ::testing::Values(Flag{"true", true}, Flag{"True", false}, Flag{"1", false},
                                           Flag{"yes", false}, Flag{" true", false}, Flag{"", false}));

TEST(XMLParser, ServerLoginAnswerWithoutUserURIGivesTheEmptyText)
{
    XMLParser parser;
    std::string userURI = "old";
    // A missing userURI overwrites the old value with the empty text. A present one is copied as
    // it stands, with "%20" left undecoded.
    parser.parseGetCPEAuthentication("<session locale=\"en\"/>", userURI);
    EXPECT_EQ(userURI, "");
    parser.parseGetCPEAuthentication("<session userURI=\"/api/2.0/rest/users/a%20b\" href=\"h\"/>", userURI);
    EXPECT_EQ(userURI, "/api/2.0/rest/users/a%20b");
}
}
