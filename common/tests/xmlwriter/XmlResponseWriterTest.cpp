/*
 * Tests that XmlResponseWriter serializes a document built through element cursors. The output is
 * a declaration line, attributes in the order set and escaped, no indentation, and a final line
 * feed. Cursors share ownership of their document, so it outlives the writer and its root cursor.
 * generateXML writes the whole document from any cursor, including one taken from XmlParser, and
 * returns an empty string for a cursor without a document.
 */
#include "common/framework/xml/XmlResponseWriter.h"

#include "common/QuenlorException.h"
#include "common/framework/xml/XmlParser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
using Element = std::unique_ptr<AbstractXmlElement>;
// Every non-empty output starts with this line, so each expected string is built on it.
const std::string kDeclaration = "<?xml version=\"1.0\"?>\n";

// Exposes the protected stopParsing so the last test can drop the parser's document and then take
// a cursor that has none.
class OpenParser : public XmlParser
{
public:
    using XmlParser::stopParsing;
};
}

TEST(XmlResponseWriter, ABareRootIsWrittenInItsEmptyElementForm)
{
    XmlResponseWriter writer;
    const Element root(writer.createRootElement("r"));
    ASSERT_TRUE(root->isValid());
    EXPECT_EQ(root->getName(), "r");
    EXPECT_EQ(writer.generateXML(root.get()), kDeclaration + "<r/>\n");
}

TEST(XmlResponseWriter, AttributesKeepTheirOrderAndAreEscaped)
{
    XmlResponseWriter writer;
    const Element root(writer.createRootElement("login"));
    root->setProperty("enabled", "yes");
    root->setProperty("password", "a\"b<c&d");
    EXPECT_EQ(writer.generateXML(root.get()),
              kDeclaration + "<login enabled=\"yes\" password=\"a&quot;b&lt;c&amp;d\"/>\n");
}

// Any cursor of the document writes the whole document, unindented.
TEST(XmlResponseWriter, ACursorBelowTheRootWritesTheWholeDocument)
{
    XmlResponseWriter writer;
    const Element root(writer.createRootElement("a"));
    const Element child(root->createChild("b"));
    // With true the value is escaped on output, so the < shows up as &lt; below.
    child->setValue("x<y", true);
    const Element grandchild(child->createChild("c"));
    grandchild->setProperty("n", "1");
    const std::string expected = kDeclaration + "<a><b>x&lt;y<c n=\"1\"/></b></a>\n";
    EXPECT_EQ(writer.generateXML(grandchild.get()), expected);
    EXPECT_EQ(writer.generateXML(root.get()), expected);
}

// Each document lives as long as its last cursor, whichever goes last and
// whatever happens to the writer (the sanitizer build checks the release).
TEST(XmlResponseWriter, DocumentsOutliveTheWriterAndTheirFirstCursor)
{
    Element child;
    Element other;
    {
        XmlResponseWriter writer;
        Element root(writer.createRootElement("one"));
        // A second root from the same writer gets a document of its own, which is written alone
        // below.
        other.reset(writer.createRootElement("two"));
        child.reset(root->createChild("kept"));
    }
    XmlResponseWriter writer;
    child->setProperty("still", "usable");
    const Element added(child->createChild("more"));
    EXPECT_EQ(writer.generateXML(child.get()), kDeclaration + "<one><kept still=\"usable\"><more/></kept></one>\n");
    EXPECT_EQ(writer.generateXML(other.get()), kDeclaration + "<two/>\n");
    // A cursor on no node still holds its share.
    const Element none(added->getChild());
    // After this reset, the cursor on no node is the only holder left for the first document, and
    // writing through it still reaches the whole tree.
    child.reset();
    EXPECT_EQ(writer.generateXML(none.get()), kDeclaration + "<one><kept still=\"usable\"><more/></kept></one>\n");
}

TEST(XmlResponseWriter, WritesAParsersDocumentAndNothingForACursorWithoutOne)
{
    OpenParser parser;
    // The doubled space and the single quotes come back normalized as b="1".
    parser.startParsing("<a  b='1'><c>t</c></a>", false);
    const Element child(parser.getFirstChildElement());
    XmlResponseWriter writer;
    EXPECT_EQ(writer.generateXML(child.get()), kDeclaration + "<a b=\"1\"><c>t</c></a>\n");
    parser.stopParsing();
    const Element nowhere(parser.getRootElement());
    EXPECT_EQ(writer.generateXML(nowhere.get()), "");
}
