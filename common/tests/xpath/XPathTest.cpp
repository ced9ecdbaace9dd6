/*
 * Tests XmlParser's XPath queries on a parsed document. getNodeText and getOptionalNodeText read a
 * text of the first match, getNodeList appends cursors, getNode returns the first match or null,
 * and gotoNode moves the node that relative expressions start from. The fixture restarts the
 * captured log before each test. A bad expression is logged with its secrets masked and throws
 * XMLParserError, while a selection without text or node throws ResponseElementMissing.
 * startParsing puts the context back at the new root.
 */
#include "common/framework/xml/XmlParser.h"

#include "common/QuenlorException.h"
#include "common/framework/logger/Logger.h"
#include "common/framework/xml/XMLElementList.h"

#include "PeerFixture.h"

#include <gtest/gtest.h>

#include <libxml/xmlerror.h>

#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Element = std::unique_ptr<AbstractXmlElement>;

using testpeer::thrownBy;

// The records that failed queries write, read back from the log.
class XPath : public ::testing::Test, protected testpeer::LogLines
{
protected:
    void SetUp() override { restartLog(); }

    XmlParser parser;
};

// collapse is getNodeText's second argument. The rows show that it trims surrounding whitespace ("
// x " becomes "x") but keeps an inner double space and a leading no-break space.
struct TextCase
{
    std::string document;
    std::string expression;
    bool collapse;
    std::string text; // or, when missing, the query throws ResponseElementMissing
    bool missing;
};

class NodeText : public XPath, public ::testing::WithParamInterface<TextCase>
{
};
}

TEST_P(NodeText, AnswersTheFirstTextOrTheDefault)
{
    const TextCase& c = GetParam();
    parser.startParsing(c.document, false);
    if (c.missing)
    {
        const QuenlorException error = thrownBy([&] { parser.getNodeText(c.expression, c.collapse); });
        EXPECT_EQ(error.GetError(), QuenlorException::ResponseElementMissing);
        EXPECT_STREQ(error.what(), "");
        EXPECT_EQ(parser.getOptionalNodeText(c.expression, "none", c.collapse), "none");
    }
    else
    {
        EXPECT_EQ(parser.getNodeText(c.expression, c.collapse), c.text);
        // The optional query treats empty text as absent: the whitespace-only row, collapsed to
        // "", answers the default "none".
        EXPECT_EQ(parser.getOptionalNodeText(c.expression, "none", c.collapse), c.text.empty() ? "none" : c.text);
    }
    // A miss is not an evaluation error, so nothing is logged.
    EXPECT_EQ(allMessages(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NodeText,
    ::testing::Values(
        // The root element is the current node: the relative b is its child.
        TextCase{"<a><b> x </b><b>y</b></a>", "b", false, " x ", false},
        TextCase{"<a><b> x </b><b>y</b></a>", "b", true, "x", false},
        TextCase{"<a><b> x </b><b>y</b></a>", "/a/b[2]", false, "y", false},
        TextCase{"<a><b> x </b><b>y</b></a>", "c", false, "", true},
        TextCase{"<a><b/></a>", "b", false, "", true},
        TextCase{"<a><b> \t\n </b></a>", "b", true, "", false},
        TextCase{"<a><b>\xC2\xA0in  side\n</b></a>", "b", true, "\xC2\xA0in  side", false},
        // The first text node below the selection, in document order.
        TextCase{"<a><b><c/>late</b></a>", "b", false, "late", false},
        TextCase{"<a><b>one<c/>two</b></a>", "b", false, "one", false}),
    [](const auto& info) { return std::to_string(info.index); });

TEST_F(XPath, ABadExpressionIsLoggedAndThrownButNotByTheOptionalQuery)
{
    parser.startParsing("<a><b>x</b></a>", false);
    // The optional query swallows the evaluation error completely. It neither logs nor leaves
    // libxml2's last-error record set.
    EXPECT_EQ(parser.getOptionalNodeText("b[", "none", false), "none");
    EXPECT_EQ(allMessages(), "");
    EXPECT_EQ(xmlGetLastError(), nullptr);

    // Each of the other four queries reports the bad expression in the same way. Each one runs
    // against a freshly restarted log.
    for (const auto& query : std::vector<std::function<void()>>{
             [&] { parser.getNodeText("b[", false); },
             [&] {
                 XMLElementList list;
                 parser.getNodeList("b[", list);
             },
             [&] { delete parser.getNode("b["); }, [&] { parser.gotoNode("b["); }})
    {
        restartLog();
        const QuenlorException error = thrownBy(query);
        EXPECT_EQ(error.GetError(), QuenlorException::XMLParserError);
        EXPECT_GT(error.GetNativeError(), 0);
        const std::string description = error.what();
        ASSERT_FALSE(description.empty());
        EXPECT_EQ(description.back(), '\n');
        // Three records: the heading, the library's message (its line feed
        // leaves an empty line), a line feed and the expression as given.
        EXPECT_EQ(allMessages(), "Cannot evaluate XPath:\n" + description + "\n\nb[\n");
        // Made while the error record existed, cleared afterwards.
        EXPECT_EQ(xmlGetLastError(), nullptr);
    }
}

TEST_F(XPath, ASecretInAFailedExpressionIsMaskedInTheLog)
{
    parser.startParsing("<a/>", false);
    // The unterminated bracket makes evaluation fail and log the expression. The seven-character
    // value must appear only as the ten asterisks checked below.
    thrownBy([&] { parser.getNodeText("b[@password='hunter2'", false); });
    EXPECT_EQ(allMessages().find("hunter2"), std::string::npos) << allMessages();
    EXPECT_NE(allMessages().find("b[@password='**********'"), std::string::npos) << allMessages();
}

TEST_F(XPath, QueriesWithoutADocumentFailAsEvaluations)
{
    // With no document parsed, the query fails as an evaluation rather than as a missing element.
    // The optional query still returns its default.
    const QuenlorException error = thrownBy([&] { parser.getNodeText("b", false); });
    EXPECT_EQ(error.GetError(), QuenlorException::XMLParserError);
    EXPECT_EQ(parser.getOptionalNodeText("b", "none", false), "none");
    EXPECT_EQ(thrownBy([&] { delete parser.getNode("b"); }).GetError(), QuenlorException::XMLParserError);
}

TEST_F(XPath, NodeListAppendsCursorsInOrder)
{
    parser.startParsing("<a><b n='1'/><c/><b n='2'/></a>", false);
    XMLElementList list;
    // This placeholder shows that getNodeList appends to the list instead of clearing it.
    list.push_back(nullptr);
    parser.getNodeList("b", list);
    ASSERT_EQ(list.size(), 3u);
    auto it = list.begin();
    EXPECT_EQ(*it, nullptr);
    EXPECT_EQ((*++it)->getProperty("n"), "1");
    EXPECT_EQ((*++it)->getProperty("n"), "2");

    // Attributes are nodes too; a number selects no node.
    parser.getNodeList("//@n", list);
    // Two attribute nodes follow the three earlier entries. The last is the n of the second b,
    // which has name "n" and value "2".
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list.back()->getName(), "n");
    EXPECT_EQ(list.back()->getValue(false), "2");
    // count(b) evaluates to a number, so the list stays at five.
    parser.getNodeList("count(b)", list);
    EXPECT_EQ(list.size(), 5u);
}

// Namespace nodes are copies that die with the result: never handed out.
TEST_F(XPath, NamespaceNodesAreNeverSelected)
{
    parser.startParsing("<a xmlns:p='urn:p'><b/></a>", false);
    XMLElementList list;
    // From the root, namespace::* yields only namespace nodes, and all of them are dropped.
    // getNodeList leaves the list empty, and gotoNode reports no node.
    parser.getNodeList("namespace::*", list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(thrownBy([&] { parser.gotoNode("namespace::*"); }).GetError(),
              QuenlorException::ResponseElementMissing);
    parser.getNodeList("namespace::* | b", list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front()->getName(), "b");
}

TEST_F(XPath, GetNodeAnswersTheFirstOrNull)
{
    parser.startParsing("<a><b>1</b><b>2</b></a>", false);
    const Element first(parser.getNode("b"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getValue(false), "1");
    EXPECT_EQ(parser.getNode("c"), nullptr);
}

TEST_F(XPath, GotoNodeMovesWhereRelativeQueriesStart)
{
    parser.startParsing("<a><b><c>in b</c></b><c>in a</c></a>", false);
    EXPECT_EQ(parser.getNodeText("c", false), "in a");
    parser.gotoNode("/a/b");
    EXPECT_EQ(parser.getNodeText("c", false), "in b");
    // "." selects b itself, whose only child is the element c. With no text of its own it counts
    // as missing, while ./c reaches c's text.
    EXPECT_EQ(thrownBy([&] { parser.getNodeText(".", false); }).GetError(), QuenlorException::ResponseElementMissing);
    EXPECT_EQ(parser.getNodeText("./c", false), "in b");

    // A query does not move it; a miss leaves it where it was.
    EXPECT_EQ(thrownBy([&] { parser.gotoNode("/a/x"); }).GetError(), QuenlorException::ResponseElementMissing);
    EXPECT_EQ(parser.getNodeText("c", false), "in b");

    const Element root(parser.getRootElement());
    // gotoNode also accepts a cursor; the root cursor moves relative queries back to a.
    parser.gotoNode(root.get());
    EXPECT_EQ(parser.getNodeText("c", false), "in a");

    // A cursor of another document, or on no node, changes nothing.
    XmlParser other;
    other.startParsing("<z><c>other</c></z>", false);
    const Element foreign(other.getRootElement());
    parser.gotoNode(foreign.get());
    const Element nowhere(root->getChild());
    // Two next calls step past a's two children, leaving the cursor on no node.
    nowhere->next();
    nowhere->next();
    ASSERT_FALSE(nowhere->isValid());
    parser.gotoNode(nowhere.get());
    EXPECT_EQ(parser.getNodeText("c", false), "in a");
}

TEST_F(XPath, AfterGotoNodeTheDotReadsBelowTheFirstMatch)
{
    parser.startParsing("<a><b> x </b><b>y</b></a>", false);
    parser.gotoNode("/a/b");
    // Only the first b is read, and collapse trims the spaces around x.
    EXPECT_EQ(parser.getNodeText(".", true), "x");
}

TEST_F(XPath, ANewDocumentStartsAtItsRootAgain)
{
    parser.startParsing("<a><b><c>1</c></b></a>", false);
    parser.gotoNode("/a/b");
    // c is found as a child of the new root, not under the b chosen in the previous document.
    parser.startParsing("<a><c>2</c></a>", false);
    EXPECT_EQ(parser.getNodeText("c", false), "2");
}

TEST(XPathDeath, GotoNodeWithoutADocumentStopsTheProcess)
{
    // The threadsafe style reruns the test in a newly executed child process before checking that
    // it dies.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    XmlParser parser;
    // Both overloads stop the process on an assertion that a document and an XPath context exist.
    // The expected text is matched as a regular expression.
    EXPECT_DEATH(parser.gotoNode("a"), "failed assertion `xmlDocument && m_pXPath'");
    EXPECT_DEATH(parser.gotoNode(static_cast<AbstractXmlElement*>(nullptr)), "xmlDocument && m_pXPath");
}
