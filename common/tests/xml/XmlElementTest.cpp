/*
 * Tests a cursor over a libxml2 document tree. The parser hands out owned cursors on the root or
 * on its first child, and each cursor reads, edits and moves in place through sibling nodes,
 * including text, comment, processing-instruction and CDATA nodes. A cursor moved past its last
 * sibling, or default-constructed, stands on no node: there isValid, hasNext and isNamed answer
 * false, while reads, edits and moves throw ResponseElementMissing. The file also checks that
 * XMLElementList deletes the cursors it holds, and that XmlString takes over a string allocated by
 * the library.
 */
#include "common/framework/xml/ConcreteXmlElement.h"
#include "common/framework/xml/XMLElementList.h"
#include "common/framework/xml/XmlParser.h"
#include "common/framework/xml/XmlString.h"

#include "common/QuenlorException.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{
using Element = std::unique_ptr<AbstractXmlElement>;

class Document : public ::testing::Test
{
protected:
    // Parses text and returns the root cursor, which the caller owns through unique_ptr.
    Element root(const std::string& text)
    {
        parser.startParsing(text, false);
        return Element(parser.getRootElement());
    }

    XmlParser parser;
};

// A missing node is reported with no native error and an empty message.
void expectMissing(const std::function<void()>& operation)
{
    try
    {
        operation();
        ADD_FAILURE() << "no exception";
    }
    catch (const QuenlorException& e)
    {
        EXPECT_EQ(e.GetError(), QuenlorException::ResponseElementMissing);
        EXPECT_EQ(e.GetNativeError(), 0);
        EXPECT_STREQ(e.what(), "");
    }
}
}

TEST_F(Document, WalksEveryChildNodeThenStandsOnNoNode)
{
    parser.startParsing("<r>\n  <s a=\"1\"/>\n</r>", false);
    // The first child is the whitespace text before <s>, so blank text nodes are kept and are
    // named "text".
    Element cursor(parser.getFirstChildElement());

    ASSERT_TRUE(cursor->isValid());
    EXPECT_EQ(cursor->getName(), "text");
    EXPECT_TRUE(cursor->isNamed("text"));
    EXPECT_FALSE(cursor->isNamed("s"));
    // A text node has no value of its own; values come from an element's own text and CDATA
    // children.
    EXPECT_EQ(cursor->getValue(false), "");

    cursor->next();
    ASSERT_TRUE(cursor->isValid());
    EXPECT_TRUE(cursor->isNamed("s"));
    EXPECT_FALSE(cursor->isNamed("S"));
    EXPECT_EQ(cursor->getProperty("a"), "1");
    // A missing attribute reads as "" instead of throwing, so it cannot be told apart from an
    // empty one.
    EXPECT_EQ(cursor->getProperty("b"), "");

    // After <s> comes the whitespace text before </r>, and after that there is no node.
    cursor->next();
    EXPECT_TRUE(cursor->isNamed("text"));
    cursor->next();
    EXPECT_FALSE(cursor->isValid());
    EXPECT_FALSE(cursor->hasNext());
    // next on no node throws and leaves the cursor where it was, on no node.
    expectMissing([&] { cursor->next(); });
    EXPECT_FALSE(cursor->isValid());
}

TEST_F(Document, HasNextLooksAtTheCurrentNodeOnly)
{
    Element r = root("<r/>");
    // No following sibling, yet the cursor stands on a node.
    EXPECT_TRUE(r->hasNext());
    // The root has no sibling, so one step leaves it on no node.
    r->next();
    EXPECT_FALSE(r->hasNext());
}

TEST_F(Document, RootWithoutChildren)
{
    Element r = root("<r/>");
    EXPECT_TRUE(r->isNamed("r"));
    // getChild on a childless element gives a cursor on no node, not a null pointer.
    EXPECT_FALSE(Element(r->getChild())->isValid());
    EXPECT_FALSE(Element(parser.getFirstChildElement())->isValid());
}

TEST_F(Document, ChildrenAndSiblingsInDocumentOrder)
{
    Element r = root("<r><a/><b><c/></b><!--note--><?pi data?><![CDATA[x]]></r>");
    Element cursor(r->getChild());
    std::string names;
    while (cursor->isValid())
    {
        names += "[" + cursor->getName() + "]";
        cursor->next();
    }
    // Comments read as "comment" and the CDATA section has an empty name; the text inside <b> is
    // not visited, because next stays among siblings.
    EXPECT_EQ(names, "[a][b][comment][pi][]");

    Element b(r->getChild());
    // The cursor moves in place, so b now stands on <b> and its child is <c>.
    b->next();
    Element c(b->getChild());
    EXPECT_TRUE(c->isNamed("c"));
    EXPECT_FALSE(c->isNamed(""));
    EXPECT_FALSE(Element(c->getChild())->isValid());
}

TEST_F(Document, NamesHaveNoPrefix)
{
    // Prefixes are dropped from both element and attribute names, so the attribute is found as
    // "a".
    Element r = root("<p:r xmlns:p=\"urn:x\" p:a=\"1\"><p:s/></p:r>");
    EXPECT_EQ(r->getName(), "r");
    EXPECT_FALSE(r->isNamed("p:r"));
    EXPECT_EQ(r->getProperty("a"), "1");
    EXPECT_TRUE(Element(r->getChild())->isNamed("s"));
}

struct ValueCase
{
    const char* name;
    const char* text;
    // When true, white space is trimmed from both ends while inner runs are kept; false returns
    // the text as stored.
    bool collapse;
    std::string expected;
};

class Value : public Document, public ::testing::WithParamInterface<ValueCase>
{
};

TEST_P(Value, BuiltFromDirectTextAndCData)
{
    EXPECT_EQ(root(GetParam().text)->getValue(GetParam().collapse), GetParam().expected);
}

// Values join only the element's own text and CDATA, with references decoded once:
// "<r>x<c>y</c>z<!--w--></r>" gives "xz" and "&amp;lt;" gives "&lt;". The no-break space is not
// trimmed as white space.
INSTANTIATE_TEST_SUITE_P(
    Cases, Value,
    ::testing::Values(ValueCase{"TrimsEndsKeepsInside", "<r>  a  b \n</r>", true, "a  b"},
                      ValueCase{"Untouched", "<r>  a  b \n</r>", false, "  a  b \n"},
                      ValueCase{"BlanksOnly", "<r> \t\n\r </r>", true, ""},
                      ValueCase{"ChildTextAndCommentsSkipped", "<r>x<c>y</c>z<!--w--></r>", false, "xz"},
                      ValueCase{"CData", "<r><![CDATA[<&>]]></r>", false, "<&>"},
                      ValueCase{"EscapedReference", "<r>&amp;lt;</r>", false, "&lt;"},
                      ValueCase{"CharacterReferences", "<r>&#x41;&#66;&quot;</r>", false, "AB\""},
                      ValueCase{"Empty", "<r/>", true, ""},
                      ValueCase{"NonBreakingSpaceIsNotWhiteSpace", "<r>\xc2\xa0x\xc2\xa0</r>", true,
                                "\xc2\xa0x\xc2\xa0"}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

TEST_F(Document, TextAndCommentNodesHaveNoValueOrProperties)
{
    Element r = root("<r>text<!--c--></r>");
    Element node(r->getChild());
    EXPECT_EQ(node->getValue(true), "");
    EXPECT_EQ(node->getProperty("a"), "");
    node->next();
    EXPECT_TRUE(node->isNamed("comment"));
    EXPECT_EQ(node->getValue(false), "");
}

TEST_F(Document, EqualsComparesNodes)
{
    parser.startParsing("<r><s/></r>", false);
    Element first(parser.getRootElement());
    Element second(parser.getRootElement());
    Element child(parser.getFirstChildElement());
    // Cursors from separate calls are equal when they stand on the same node, and two cursors on
    // no node are equal to each other.
    EXPECT_TRUE(first->equals(second.get()));
    EXPECT_FALSE(first->equals(child.get()));
    child->next();
    Element none;
    // A default-constructed ConcreteXmlElement stands on no node.
    none.reset(new ConcreteXmlElement);
    EXPECT_TRUE(child->equals(none.get()));
    EXPECT_FALSE(first->equals(none.get()));
}

class OnNoNode : public ::testing::TestWithParam<std::function<void(AbstractXmlElement&)>>
{
};

TEST_P(OnNoNode, ThrowsElementMissing)
{
    ConcreteXmlElement cursor;
    expectMissing([&] { GetParam()(cursor); });
}

// getChild and createChild throw as well; had either returned, delete would free the cursor it
// made.
INSTANTIATE_TEST_SUITE_P(
    Operations, OnNoNode,
    ::testing::Values([](AbstractXmlElement& e) { e.next(); }, [](AbstractXmlElement& e) { e.getName(); },
                      [](AbstractXmlElement& e) { e.getValue(true); },
                      [](AbstractXmlElement& e) { e.getProperty("a"); },
                      [](AbstractXmlElement& e) { delete e.getChild(); },
                      [](AbstractXmlElement& e) { delete e.createChild("c"); },
                      [](AbstractXmlElement& e) { e.setValue("v", true); },
                      [](AbstractXmlElement& e) { e.setProperty("a", "v"); }));

TEST(ConcreteXmlElement, QueriesOnNoNodeAnswerFalse)
{
    ConcreteXmlElement cursor;
    EXPECT_FALSE(cursor.isValid());
    EXPECT_FALSE(cursor.hasNext());
    EXPECT_FALSE(cursor.isNamed("a"));
    // A null name answers false instead of throwing.
    EXPECT_FALSE(cursor.isNamed(nullptr));
}

TEST_F(Document, SetValueEncodedKeepsMarkupCharacters)
{
    Element r = root("<r><old/></r>");
    // setValue replaces every child, so <old/> is gone; with encoding the markup characters are
    // stored as plain text.
    r->setValue("a<b&c", true);
    EXPECT_EQ(r->getValue(false), "a<b&c");
    EXPECT_FALSE(Element(r->getChild())->isNamed("old"));
}

TEST_F(Document, SetValueUnencodedReadsCharacterContent)
{
    Element r = root("<r/>");
    // Without encoding the string is read as character content, so "&amp;" reads back as "&".
    r->setValue("&amp;", false);
    EXPECT_EQ(r->getValue(false), "&");
}

TEST_F(Document, SetValueOnATextNodeTakesTheTextUnchanged)
{
    Element r = root("<r>old</r>");
    Element text(r->getChild());
    // On a text node the string becomes the node's text unchanged, so the parent's value shows
    // "&amp;<" with nothing decoded.
    text->setValue("&amp;<", false);
    EXPECT_EQ(r->getValue(false), "&amp;<");
}

TEST_F(Document, SetPropertyCreatesAndReplaces)
{
    Element r = root("<r a=\"1\"/>");
    r->setProperty("a", "2");
    // Attribute values are stored as given, so quotes and markup characters read back unchanged.
    r->setProperty("b", "\"<&>");
    EXPECT_EQ(r->getProperty("a"), "2");
    EXPECT_EQ(r->getProperty("b"), "\"<&>");
}

TEST_F(Document, SetPropertyOnATextNodeDoesNothing)
{
    Element r = root("<r>t</r>");
    Element text(r->getChild());
    // On a text node setProperty adds nothing and does not throw, unlike on no node.
    text->setProperty("a", "1");
    EXPECT_EQ(text->getProperty("a"), "");
    EXPECT_EQ(r->getProperty("a"), "");
}

TEST_F(Document, CreateChildAppendsAnEmptyElement)
{
    Element r = root("<r xmlns=\"urn:d\"><a/></r>");
    // Under a default namespace the new child is still matched by its plain name.
    Element created(r->createChild("n"));
    ASSERT_TRUE(created->isValid());
    EXPECT_TRUE(created->isNamed("n"));
    EXPECT_EQ(created->getValue(false), "");
    created->setProperty("k", "v");

    Element cursor(r->getChild());
    cursor->next();
    // The new child is appended after <a>, and it is the same node that the created cursor edited.
    EXPECT_TRUE(cursor->equals(created.get()));
    EXPECT_EQ(cursor->getProperty("k"), "v");
    cursor->next();
    EXPECT_FALSE(cursor->isValid());
}

TEST_F(Document, CreateChildOnATextNodeAddsNothing)
{
    Element r = root("<r>t</r>");
    Element text(r->getChild());
    // On a text node createChild gives a cursor on no node instead of throwing, and the text node
    // gains no sibling.
    Element created(text->createChild("n"));
    EXPECT_FALSE(created->isValid());
    text->next();
    EXPECT_FALSE(text->isValid());
}

namespace
{
// Counts CountedElement destructions; the test resets it first so that the counts start at zero.
int g_deleted = 0;

class CountedElement : public ConcreteXmlElement
{
public:
    ~CountedElement() override { ++g_deleted; }
};
}

TEST(XMLElementList, DeletesEveryNonNullEntry)
{
    g_deleted = 0;
    auto* kept = new CountedElement;
    {
        // On destruction the list deletes each non-null entry it still holds.
        XMLElementList list;
        list.push_back(kept);
        list.push_back(nullptr);
        list.push_back(new CountedElement);
        list.push_back(new CountedElement);
        // Taken out of the list's ownership.
        list.front() = nullptr;
    }
    // The first entry was set to null and the null entry was skipped, so only the two later
    // elements were deleted.
    EXPECT_EQ(g_deleted, 2);
    delete kept;
    EXPECT_EQ(g_deleted, 3);
}

TEST(XmlString, OwnsWhatTheLibraryAllocated)
{
    const XmlString none;
    // A default-constructed XmlString holds a null pointer.
    EXPECT_EQ(static_cast<const char*>(none), nullptr);

    XmlString text(xmlStrdup(reinterpret_cast<const xmlChar*>("abc")));
    EXPECT_STREQ(static_cast<const char*>(text), "abc");

    // An out-parameter fill frees what the object held before.
    xmlChar** slot = &text;
    // Taking the address gives an xmlChar** out-parameter and frees the string held before, so the
    // slot reads null.
    EXPECT_EQ(*slot, nullptr);
    *slot = xmlStrdup(reinterpret_cast<const xmlChar*>("def"));
    EXPECT_STREQ(static_cast<const char*>(text), "def");
}
