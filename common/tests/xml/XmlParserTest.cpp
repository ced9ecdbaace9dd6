/*
 * Tests XmlParser's parsing life cycle and error reporting, and XmlGetLastError on its own.
 * ExposedParser reads the protected document, XPath context and root node, so the tests can see
 * what startParsing keeps and what stopParsing and failed parses release. parseFailure returns the
 * thrown QuenlorException for comparison. Tables of bad texts cover malformed input, limits on
 * nesting and size, entity expansion and external loading; each expects XMLParserError and, where
 * the row gives one, the library's exact error number. Other tests check that large valid input
 * still parses, that failures print nothing to standard error, and that the last-error view
 * reports the thread's error and then clears it.
 */
#include "common/framework/xml/XmlParser.h"

#include "common/QuenlorException.h"
#include "common/framework/xml/XmlGetLastError.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <libxml/xmlerror.h>

#include <memory>
#include <string>

namespace
{
using Element = std::unique_ptr<AbstractXmlElement>;

// Reaches what the parser keeps for its own members.
class ExposedParser : public XmlParser
{
public:
    using XmlParser::stopParsing;
    xmlDoc* document() const { return xmlDocument; }
    xmlXPathContext* xpath() const { return m_pXPath; }
    xmlNode* root() const { return rootNode; }
};

// Works like the log fixture's failure(), except that a text which parses adds a non-fatal failure
// naming that text.
QuenlorException parseFailure(const XmlParser& parser, const std::string& text, bool quenlorRoot = false)
{
    try
    {
        parser.startParsing(text, quenlorRoot);
    }
    catch (const QuenlorException& e)
    {
        return e;
    }
    ADD_FAILURE() << "parsed: " << text;
    return QuenlorException(QuenlorException::InternalErrorStart, "");
}

// nested(3) gives "<a><a><a></a></a></a>"; a depth of d makes 7·d bytes.
std::string nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}
}

class EmptyText : public ::testing::TestWithParam<bool>
{
};

TEST_P(EmptyText, ThrowsByRootKindAndLeavesTheParserAlone)
{
    ExposedParser parser;
    // A document is loaded first so the test can see that empty text leaves it in place.
    parser.startParsing("<kept/>", false);
    xmlDoc* const before = parser.document();

    const QuenlorException e = parseFailure(parser, "", GetParam());
    // The root kind picks the error, MalformedXML for a Quenlor root and ResponseParseFailure
    // otherwise, and neither carries a library code or message.
    EXPECT_EQ(e.GetError(), GetParam() ? QuenlorException::MalformedXML : QuenlorException::ResponseParseFailure);
    EXPECT_EQ(e.GetNativeError(), 0);
    EXPECT_STREQ(e.what(), "");
    // Empty text throws without releasing the previous document, unlike a failed non-empty parse
    // (see FailedParseReleasesTheDocumentBefore).
    EXPECT_EQ(parser.document(), before);
    EXPECT_TRUE(Element(parser.getRootElement())->isNamed("kept"));
}

INSTANTIATE_TEST_SUITE_P(RootKinds, EmptyText, ::testing::Bool());

struct BadText
{
    const char* name;
    std::string text;
    int code; // the library's error number; 0 for "any"
    // Makes a large text when the test runs, not once per registered test.
    std::string (*make)() = nullptr;

    // A row with make set ignores its text.
    std::string input() const { return make != nullptr ? make() : text; }
};

std::string hugeAttribute()
{
    // 20,000,009 bytes in all: six before the value and three after it.
    return "<a v=\"" + std::string(20000000, 'x') + "\"/>";
}

class Unparsable : public ::testing::TestWithParam<BadText>
{
};

TEST_P(Unparsable, ThrowsTheLibrarysCodeAndMessageAndKeepsNoDocument)
{
    ExposedParser parser;
    const QuenlorException e = parseFailure(parser, GetParam().input());
    EXPECT_EQ(e.GetError(), QuenlorException::XMLParserError);
    // A row with code 0 only requires some non-zero library code.
    if (GetParam().code != 0)
        EXPECT_EQ(e.GetNativeError(), GetParam().code);
    else
        EXPECT_NE(e.GetNativeError(), 0);
    const std::string message = e.what();
    ASSERT_FALSE(message.empty());
    EXPECT_EQ(message.back(), '\n');

    // A failed parse keeps neither a document nor an XPath context, and the element getters then
    // answer invalid elements.
    EXPECT_EQ(parser.document(), nullptr);
    EXPECT_EQ(parser.xpath(), nullptr);
    EXPECT_FALSE(Element(parser.getRootElement())->isValid());
    EXPECT_FALSE(Element(parser.getFirstChildElement())->isValid());
    // The report consumed the thread's last error.
    EXPECT_EQ(xmlGetLastError(), nullptr);
}

// Rows built with literals and nested() are made when the suite registers; only HugeAttribute
// builds its text at run time. NulInside and Binary pass a length so that their strings keep the
// embedded NUL bytes, and 300 levels of nesting are refused with XML_ERR_INTERNAL_ERROR.
INSTANTIATE_TEST_SUITE_P(
    Texts, Unparsable,
    ::testing::Values(BadText{"Blanks", "   ", XML_ERR_DOCUMENT_EMPTY},
                      BadText{"OpeningTagOnly", "<a>", XML_ERR_TAG_NOT_FINISHED},
                      BadText{"Truncated", "<a><b x=\"1", XML_ERR_TAG_NOT_FINISHED},
                      BadText{"Mismatched", "<a></b>", XML_ERR_TAG_NAME_MISMATCH},
                      BadText{"TwoRoots", "<a/><b/>", XML_ERR_DOCUMENT_END},
                      BadText{"DeclarationOnly", "<?xml version=\"1.0\"?>", XML_ERR_DOCUMENT_EMPTY},
                      BadText{"InvalidUtf8", "<a>\xff\xfe</a>", XML_ERR_INVALID_CHAR},
                      BadText{"NulInside", std::string("<a>\0</a>", 8), 0},
                      BadText{"Binary", std::string("\x00\x01\x02\x80\xff\x7f", 6), 0},
                      BadText{"UnknownEncoding", "<?xml version=\"1.0\" encoding=\"x-none\"?><a/>",
                              XML_ERR_UNSUPPORTED_ENCODING},
                      BadText{"TooDeep", nested(300), XML_ERR_INTERNAL_ERROR},
                      BadText{"HugeAttribute", "", 0, hugeAttribute}),
    [](const ::testing::TestParamInfo<BadText>& info) { return std::string(info.param.name); });

TEST(XmlParser, LargeWellFormedAnswerParses)
{
    XmlParser parser;
    std::string text = "<r>";
    // 100,000 elements of 14 bytes plus "<r>" and "</r>" make 1,400,007 bytes, which are accepted,
    // while a 20,000,009-byte attribute is refused.
    for (int i = 0; i < 100000; ++i)
        text += "<e a=\"1\">t</e>";
    text += "</r>";
    parser.startParsing(text, false);
    Element child(parser.getFirstChildElement());
    EXPECT_TRUE(child->isNamed("e"));
}

TEST(XmlParser, FailedParseReleasesTheDocumentBefore)
{
    ExposedParser parser;
    parser.startParsing("<first/>", false);
    // A non-empty failure releases the first document, and the parser still takes the next text.
    parseFailure(parser, "<broken");
    EXPECT_EQ(parser.document(), nullptr);
    parser.startParsing("<second/>", false);
    EXPECT_TRUE(Element(parser.getRootElement())->isNamed("second"));
}

TEST(XmlParser, XPathContextStandsOnTheRootAndLivesWithTheDocument)
{
    ExposedParser parser;
    parser.startParsing("<r><s/></r>", false);
    ASSERT_NE(parser.xpath(), nullptr);
    // The context stands on the root of the current document and has no namespaces registered.
    EXPECT_EQ(parser.xpath()->node, parser.root());
    EXPECT_EQ(parser.xpath()->doc, parser.document());
    EXPECT_EQ(parser.xpath()->nsNr, 0);
    // stopParsing clears both the context and the root pointer.
    parser.stopParsing();
    EXPECT_EQ(parser.xpath(), nullptr);
    EXPECT_EQ(parser.root(), nullptr);
}

TEST(XmlParser, StopParsingIsSafeAnyTime)
{
    ExposedParser parser;
    // stopParsing runs before any parse and twice after one, and afterwards the getters answer
    // invalid elements.
    parser.stopParsing();
    parser.startParsing("<r><s/></r>", true);
    parser.stopParsing();
    parser.stopParsing();
    EXPECT_FALSE(Element(parser.getRootElement())->isValid());
    EXPECT_FALSE(Element(parser.getFirstChildElement())->isValid());
}

TEST(XmlParser, QuenlorRootWithoutSchemaAddsNoNamespace)
{
    ExposedParser parser;
    // quenlorRoot is true, but with no schema loaded the root gets neither a namespace nor a
    // namespace definition.
    parser.startParsing("<r a=\"1\"/>", true);
    EXPECT_EQ(parser.root()->ns, nullptr);
    EXPECT_EQ(parser.root()->nsDef, nullptr);
}

class StandardError : public ::testing::TestWithParam<std::string>
{
};

// The library's own printing would echo the answer's line, secrets and all.
TEST_P(StandardError, ParseErrorsStayOffIt)
{
    XmlParser parser;
    ::testing::internal::CaptureStderr();
    parseFailure(parser, GetParam());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// There is one case for each kind of error: an unclosed tag after attributes that look secret, bad
// bytes under a declared encoding, and an internal entity.
INSTANTIATE_TEST_SUITE_P(Texts, StandardError,
                         ::testing::Values("<r auth=\"topSecretCode\" password=\"hunter2\"><unclosed>",
                                           "<?xml version=\"1.0\" encoding=\"EUC-JP\"?><a>\xff\xff</a>",
                                           "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>"));

// Entity declarations are never read: nothing an answer declares expands.
class EntityAttack : public ::testing::TestWithParam<BadText>
{
};

TEST_P(EntityAttack, IsRefusedWithoutExpanding)
{
    XmlParser parser;
    const QuenlorException e = parseFailure(parser, GetParam().input());
    EXPECT_EQ(e.GetError(), QuenlorException::XMLParserError);
    if (GetParam().code != 0)
        EXPECT_EQ(e.GetNativeError(), GetParam().code);
    else
        EXPECT_NE(e.GetNativeError(), 0);
}

namespace
{
std::string billionLaughs()
{
    std::string text = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    // lol1 holds ten references to lol, and each later level holds ten to the one before, so
    // &lol9; would expand to 10^9 copies of "lol" (three billion bytes) from a text of under a
    // kilobyte.
    for (int level = 1; level <= 9; ++level)
    {
        text += "<!ENTITY lol" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i)
            text += level == 1 ? "&lol;" : "&lol" + std::to_string(level - 1) + ";";
        text += "\">";
    }
    return text + "]><lolz>&lol9;</lolz>";
}

// One large entity referenced many times: cheap to parse, huge to read.
std::string quadraticBlowUp(bool inAttribute)
{
    // 10,000 references to a 10,000-byte entity make about 40 KB of text that would read as 10^8
    // bytes.
    std::string references;
    for (int i = 0; i < 10000; ++i)
        references += "&e;";
    std::string text = "<!DOCTYPE a [<!ENTITY e \"" + std::string(10000, 'x') + "\">]>";
    return text + (inAttribute ? "<a v=\"" + references + "\"/>" : "<a>" + references + "</a>");
}
}

// These texts are built at registration. The code for the attribute case is not pinned, so that
// row uses 0.
INSTANTIATE_TEST_SUITE_P(
    Documents, EntityAttack,
    ::testing::Values(BadText{"BillionLaughs", billionLaughs(), XML_ERR_UNDECLARED_ENTITY},
                      BadText{"QuadraticInContent", quadraticBlowUp(false), XML_ERR_UNDECLARED_ENTITY},
                      BadText{"QuadraticInAttribute", quadraticBlowUp(true), 0},
                      BadText{"InternalEntity", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
                              XML_ERR_UNDECLARED_ENTITY}),
    [](const ::testing::TestParamInfo<BadText>& info) { return std::string(info.param.name); });

class ExternalEntity : public ::testing::Test
{
protected:
    ExternalEntity()
    {
        // The same text goes into a plain file and, through entity x, into a DTD, so any of these
        // ways of loading it would put it in the document.
        testfiles::writeFile(dir.file("secret.txt"), kSecret);
        testfiles::writeFile(dir.file("secret.dtd"), "<!ENTITY x \"" + std::string(kSecret) + "\">");
    }

    // Either a typed error or a document that does not hold the file's text.
    void expectNotLoaded(const std::string& text)
    {
        XmlParser parser;
        try
        {
            parser.startParsing(text, false);
        }
        catch (const QuenlorException& e)
        {
            EXPECT_EQ(e.GetError(), QuenlorException::XMLParserError);
            // Even the error description must not quote the file.
            EXPECT_EQ(std::string(e.what()).find(kSecret), std::string::npos);
            return;
        }
        Element root(parser.getRootElement());
        // On success, x's text must be in neither the root's text nor its v attribute.
        EXPECT_EQ(root->getValue(false).find(kSecret), std::string::npos);
        EXPECT_EQ(root->getProperty("v").find(kSecret), std::string::npos);
    }

    static constexpr const char* kSecret = "LocalFileContent4711";
    testfiles::TempDir dir;
};

TEST_F(ExternalEntity, GeneralEntityNamingALocalFileIsRefused)
{
    XmlParser parser;
    const std::string text =
        "<!DOCTYPE a [<!ENTITY x SYSTEM \"file://" + dir.file("secret.txt") + "\">]><a>&x;</a>";
    // The SYSTEM declaration is not read, so &x; is an undeclared entity.
    const QuenlorException e = parseFailure(parser, text);
    EXPECT_EQ(e.GetError(), QuenlorException::XMLParserError);
    EXPECT_EQ(e.GetNativeError(), XML_ERR_UNDECLARED_ENTITY);
    expectNotLoaded(text);
}

TEST_F(ExternalEntity, ExternalSubsetIsNotLoaded)
{
    // x is referenced first in an attribute and in content, then in content alone.
    expectNotLoaded("<!DOCTYPE a SYSTEM \"file://" + dir.file("secret.dtd") + "\"><a v=\"&x;\">&x;</a>");
    expectNotLoaded("<!DOCTYPE a SYSTEM \"file://" + dir.file("secret.dtd") + "\"><a>&x;</a>");
}

TEST_F(ExternalEntity, ParameterEntityIsNotLoaded)
{
    // %p would pull in the DTD that declares x.
    expectNotLoaded("<!DOCTYPE a [<!ENTITY % p SYSTEM \"file://" + dir.file("secret.dtd") + "\"> %p;]><a>&x;</a>");
}

TEST(XmlParser, UnusedEntityDeclarationsAreHarmless)
{
    XmlParser parser;
    // The predefined &amp; and the character reference &#65; still resolve, an unused declaration
    // does not stop the parse, and the ATTLIST default is applied to a.
    parser.startParsing("<!DOCTYPE a [<!ENTITY e \"x\"><!ATTLIST a d CDATA \"fromDtd\">]><a>&amp;&#65;</a>", false);
    Element root(parser.getRootElement());
    EXPECT_EQ(root->getValue(false), "&A");
    EXPECT_EQ(root->getProperty("d"), "fromDtd");
}

TEST(XmlGetLastError, AnswersNothingWhenTheLibraryHoldsNoError)
{
    // Starts from no error so that the view reads the empty state.
    xmlResetLastError();
    XmlGetLastError error;
    EXPECT_EQ(error.getError(), 0);
    EXPECT_EQ(error.getLine(), 0);
    EXPECT_EQ(error.getColumn(), 0);
    // The description is an empty string, not null, when no error is held.
    ASSERT_NE(error.getDescription(), nullptr);
    EXPECT_STREQ(error.getDescription(), "");
}

TEST(XmlGetLastError, ViewsTheThreadsErrorByNumberAndPlaceAndClearsItAtTheEnd)
{
    const std::string text = "<a>\n  <b>&undeclared;</b></a>";
    // XML_PARSE_NOERROR suppresses the library's error output and XML_PARSE_NONET forbids network
    // access.
    xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                XML_PARSE_NOERROR | XML_PARSE_NONET);
    ASSERT_EQ(doc, nullptr);
    {
        XmlGetLastError error;
        EXPECT_EQ(error.getError(), XML_ERR_UNDECLARED_ENTITY);
        EXPECT_EQ(error.getLine(), 2);
        EXPECT_EQ(error.getColumn(), 18);
        // The library's own message names the entity.
        EXPECT_STREQ(error.getDescription(), "XML error 26 at line 2, column 18\n");
    }
    // The view going out of scope cleared the thread's last error.
    EXPECT_EQ(xmlGetLastError(), nullptr);
}
