/*
 * Checks what XmlParser writes to the process-wide log when parsing or schema validation fails,
 * and that nothing is written on success or for empty text. The ParseLog fixture notes the log's
 * length when it is built, so written() yields only what the current test appended, and
 * expectRecords walks that tail one record at a time. Failed parses go through failure(), which
 * returns the thrown QuenlorException so its code, native code and message can be compared with
 * the logged description. The inputs that carry secrets check that the logged copy is masked and
 * that neither the log nor the exception quotes any piece of a secret.
 */
#include "common/framework/xml/XmlParser.h"

#include "common/QuenlorException.h"
#include "common/framework/HTTP/HTTPInterface.h"
#include "common/framework/logger/Logger.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <libxml/xmlerror.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

// The process-wide logger writes "Log.txt" in the working directory; the
// settings beside this executable switch it on.
namespace
{
// Twenty-four characters of asctime text plus one blank, so each record's message starts this many
// bytes after the record begins.
const std::size_t kStampLength = 25;

// asctime's "Www Mmm dd hh:mm:ss yyyy" and the blank after it.
bool isStamp(const std::string& text)
{
    std::tm parsed{};
    // strptime must stop at exactly index 24, and that byte must be the blank; a stamp that is
    // shorter or longer fails either the size check or the end check.
    const char* end = ::strptime(text.c_str(), "%a %b %e %H:%M:%S %Y", &parsed);
    return text.size() == kStampLength && end == text.c_str() + kStampLength - 1 && *end == ' ';
}

class ParseLog : public ::testing::Test
{
protected:
    // The starting offset into the log file, so records left by earlier tests are skipped.
    ParseLog() : start(testfiles::readFile(Logger::LoggerOutputFilename).size()) {}

    std::string written() const { return testfiles::readFile(Logger::LoggerOutputFilename).substr(start); }

    // Returns the exception that startParsing throws; if the text parses, the test gets a
    // non-fatal failure, and the returned InternalErrorStart exception makes the caller's checks
    // on the error kind fail too.
    QuenlorException failure(const std::string& text, bool quenlorRoot = false)
    {
        try
        {
            parser.startParsing(text, quenlorRoot);
        }
        catch (const QuenlorException& e)
        {
            return e;
        }
        ADD_FAILURE() << "parsed";
        return QuenlorException(QuenlorException::InternalErrorStart, "");
    }

    // The records written since the test began, each "<stamp> <message>\n".
    void expectRecords(const std::vector<std::string>& messages) const
    {
        const std::string log = written();
        std::size_t at = 0;
        for (const std::string& message : messages)
        {
            // Stops before substr runs past the end when the log holds fewer records than
            // expected.
            ASSERT_LE(at + kStampLength, log.size()) << log;
            EXPECT_TRUE(isStamp(log.substr(at, kStampLength))) << log.substr(at, kStampLength);
            EXPECT_EQ(log.substr(at + kStampLength, message.size() + 1), message + "\n");
            at += kStampLength + message.size() + 1;
        }
        // Fails if anything follows the last expected record.
        EXPECT_EQ(at, log.size()) << log;
    }

    std::size_t start;
    XmlParser parser;
};
}

TEST_F(ParseLog, LoggingIsOn)
{
    // The other tests expect records in the log, so this checks the premise they depend on.
    ASSERT_GE(Logger::LoggingLevel, 1);
}

TEST_F(ParseLog, OpeningTagOnlyWritesHeadingDescriptionAndText)
{
    const QuenlorException e = failure("<a>");
    EXPECT_EQ(e.GetError(), QuenlorException::XMLParserError);
    EXPECT_EQ(e.GetNativeError(), XML_ERR_TAG_NOT_FINISHED);
    EXPECT_EQ(std::string(e.what()), "XML error 77 at line 1, column 4\n");
    // The heading comes first, then the description with its own newline, then the text that
    // failed, logged unchanged.
    expectRecords({"Cannot parse this XML string:", e.what(), "<a>"});
}

TEST_F(ParseLog, BlanksReachTheLibraryAndTheLog)
{
    // Two blanks are not treated as empty text: the parse is reported as a parser error and the
    // log quotes the blanks as they are.
    const QuenlorException e = failure("  ");
    EXPECT_EQ(e.GetError(), QuenlorException::XMLParserError);
    expectRecords({"Cannot parse this XML string:", e.what(), "  "});
}

TEST_F(ParseLog, EmptyTextLogsNothing)
{
    // Unlike blank text, empty text throws with either root kind and writes no record.
    failure("", false);
    failure("", true);
    EXPECT_EQ(written(), "");
}

TEST_F(ParseLog, SecretsOfTheAnswerNeverReachTheLog)
{
    const QuenlorException e =
        failure("<session auth=\"AuthCode-7f3a\" url=\"https://127.0.0.1/\"><user password='Pw-Secret-99'/>");
    EXPECT_EQ(e.GetError(), QuenlorException::XMLParserError);
    const std::string log = written();
    EXPECT_NE(log.find("Cannot parse this XML string:"), std::string::npos);
    // Masking leaves a run of ten asterisks where a value stood.
    EXPECT_NE(log.find("**********"), std::string::npos);
    EXPECT_EQ(log.find("AuthCode-7f3a"), std::string::npos) << log;
    EXPECT_EQ(log.find("Pw-Secret-99"), std::string::npos) << log;
}

namespace
{
// A text the library refuses because of what a secret value holds; the
// library's own message would quote it.
struct LeakingText
{
    const char* name;
    std::string text;
    std::string secret;
    int code;
    const char* place; // " at line L, column C"
};

// gtest calls this to print a parameter, so a failure report shows only the row's name and not its
// text or secret.
void PrintTo(const LeakingText& row, std::ostream* out)
{
    *out << row.name;
}

class SecretInTheLibrarysMessage : public ParseLog, public ::testing::WithParamInterface<LeakingText>
{
};

// Every piece of four bytes of the secret, as text and as the library
// writes bytes it cannot decode ("0xE4 0x53 0x45 0x43").
std::vector<std::string> fragments(const std::string& secret)
{
    std::vector<std::string> pieces;
    // A 12-byte secret gives 9 four-byte substrings and 12 hex tokens; a secret shorter than four
    // bytes gives hex tokens only.
    for (std::size_t at = 0; at + 4 <= secret.size(); ++at)
        pieces.push_back(secret.substr(at, 4));
    for (unsigned char byte : secret)
    {
        // "0xE4" and its terminator take 5 of the 8 bytes.
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", byte);
        pieces.push_back(hex);
    }
    return pieces;
}
}

TEST_P(SecretInTheLibrarysMessage, NeitherTheLogNorTheExceptionQuotesIt)
{
    const LeakingText& row = GetParam();
    const QuenlorException e = failure(row.text);
    EXPECT_EQ(e.GetError(), QuenlorException::XMLParserError);
    EXPECT_EQ(e.GetNativeError(), row.code);
    // The exception text holds only the code and the place, with nothing taken from the input.
    const std::string description = "XML error " + std::to_string(row.code) + row.place + "\n";
    EXPECT_EQ(std::string(e.what()), description);

    const std::string log = written();
    // The logged copy of the input must equal the text with its password and auth values masked.
    expectRecords({"Cannot parse this XML string:", description,
                   HTTPInterface::MaskSecrets(row.text, {"password", "auth"})});
    // Any four consecutive bytes of the secret, or any of its bytes in the library's hex form,
    // found in either output fails the row.
    for (const std::string& piece : fragments(row.secret))
    {
        EXPECT_EQ(log.find(piece), std::string::npos) << piece << " in\n" << log;
        EXPECT_EQ(std::string(e.what()).find(piece), std::string::npos) << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SecretInTheLibrarysMessage,
    ::testing::Values(LeakingText{"Latin1ByteInAnAuthorisationCode",
                                  "<response code=\"0\"><session auth=\"Q7k\xE4SECRETz9\" url=\"https://a/\"/></response>",
                                  "Q7k\xE4SECRETz9", XML_ERR_INVALID_CHAR, " at line 1, column 38"},
                      LeakingText{"UndeclaredEntityInsideAPassword",
                                  "<user name=\"bob\" password=\"pw&Hidden5ecret;x\"/>", "Hidden5ecret",
                                  XML_ERR_UNDECLARED_ENTITY, " at line 1, column 44"}),
    [](const ::testing::TestParamInfo<LeakingText>& info) { return std::string(info.param.name); });

TEST_F(ParseLog, SuccessLogsNothing)
{
    // A well-formed text writes no record, even when it has an auth attribute.
    parser.startParsing("<r auth=\"x\"/>", false);
    EXPECT_EQ(written(), "");
}

namespace
{
// The using-declarations make the protected schema members reachable from the test.
class SchemaParser : public XmlParser
{
public:
    using XmlParser::LoadXSDSchema;
    using XmlParser::s_pSchema;
    using XmlParser::s_strSchemaPath;
    using XmlParser::s_szSchemaNamespace;
};
}

TEST_F(ParseLog, InvalidForTheSchemaWritesItsHeading)
{
    testfiles::TempDir dir;
    std::filesystem::create_directories(dir.file("user"));
    testfiles::writeFile(dir.file("user/stowkeep.xsd"),
                         std::string("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"") +
                             SchemaParser::s_szSchemaNamespace + "\"><xs:element name=\"r\"/></xs:schema>");
    const std::string saved = SchemaParser::s_strSchemaPath;
    // LoadXSDSchema puts LOGNAME in place of %s, so with LOGNAME set to user it reads the file
    // written above.
    SchemaParser::s_strSchemaPath = dir.file("%s/stowkeep.xsd");
    ::setenv("LOGNAME", "user", 1);
    SchemaParser::LoadXSDSchema();
    // The template is put back at once, and the schema already loaded stays in s_pSchema.
    SchemaParser::s_strSchemaPath = saved;
    ASSERT_NE(SchemaParser::s_pSchema, nullptr);

    // The schema declares only r, so the root q fails validation instead of parsing.
    const QuenlorException e = failure("<q password=\"Pw-Secret-99\"/>", true);
    EXPECT_EQ(e.GetError(), QuenlorException::XMLSchemaError);
    EXPECT_GT(e.GetNativeError(), 0);
    const std::string log = written();
    // The validation heading is the first record's message, right after its 25-byte stamp.
    EXPECT_EQ(log.find("Cannot validate this XML string:"), kStampLength) << log;
    EXPECT_NE(log.find(e.what()), std::string::npos) << log;
    EXPECT_EQ(log.find("Pw-Secret-99"), std::string::npos) << log;
}
