/*
 * Checks that the login and stashwell bodies each come out as one XML element, with every
 * attribute value escaped so that libxml2 parses it back to the exact original text. It also
 * checks what the two DTOs hold before anything is set, and what their clones keep. A shared
 * helper parses each body from memory and returns the named attribute of its root element.
 */
#include "wizard/framework/mvc/DTO/StashwellDTO.h"
#include "wizard/framework/mvc/DTO/UserCredentialsDTO.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <string>

namespace
{
// Deleter for unique_ptr, so the parsed document is freed on every return path of readBack.
struct DocFree
{
    void operator()(xmlDoc* doc) const noexcept { xmlFreeDoc(doc); }
};

// The attribute of the body's one element as an XML parser reads it back.
std::string readBack(const std::string& body, const char* attribute)
{
    // XML_PARSE_NONET stops the parser from fetching anything over the network; a body that is not
    // well-formed gives a null document, which is reported as a test failure.
    std::unique_ptr<xmlDoc, DocFree> doc(
        xmlReadMemory(body.data(), static_cast<int>(body.size()), nullptr, nullptr, XML_PARSE_NONET));
    if (!doc)
    {
        ADD_FAILURE() << "not well-formed: " << body;
        return "";
    }
    // xmlGetProp returns a newly allocated copy, or null when the attribute is missing; a missing
    // attribute reads back as an empty string.
    xmlChar* value = xmlGetProp(xmlDocGetRootElement(doc.get()), reinterpret_cast<const xmlChar*>(attribute));
    std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

// A password as set, and the exact text expected between the attribute's double quotes.
struct Escape
{
    std::string raw;
    std::string written;
};

class Escaping : public ::testing::TestWithParam<Escape>
{
};

TEST_P(Escaping, BothBodiesEscapeTheValueAndReadBackUnchanged)
{
    const Escape& row = GetParam();
    UserCredentialsDTO credentials;
    credentials.nestrelName = "nas1";
    credentials.username = "u";
    credentials.password = row.raw;
    EXPECT_EQ(credentials.generateXML(),
              "<session nestrel=\"nas1\" username=\"u\" password=\"" + row.written + "\"/>");
    // The parse-back catches double escaping as well as missing escaping: "&amp;" is written
    // "&amp;amp;" and must read back as "&amp;".
    EXPECT_EQ(readBack(credentials.generateXML(), "password"), row.raw);

    StashwellDTO setting;
    setting.stashwellEnabled = true;
    setting.password = row.raw;
    EXPECT_EQ(setting.generateXML(), "<stashwell enabled=\"true\" password=\"" + row.written + "\"/>");
    EXPECT_EQ(readBack(setting.generateXML(), "password"), row.raw);
}

// Single quotes stay unescaped because the attributes are double-quoted; UTF-8 passes through byte
// for byte; the 2000-character row shows that nothing is cut.
INSTANTIATE_TEST_SUITE_P(
    Passwords, Escaping,
    ::testing::Values(Escape{"Abc123", "Abc123"}, Escape{"", ""},
                      Escape{"a\"b&c<d>e", "a&quot;b&amp;c&lt;d&gt;e"},
                      Escape{"&amp;", "&amp;amp;"},
                      // A parser reads a raw tab, CR or LF in an attribute as a blank.
                      Escape{"t\tr\rn\n", "t&#9;r&#13;n&#10;"}, Escape{"'single'", "'single'"},
                      Escape{"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"}, Escape{std::string(2000, 'p'), std::string(2000, 'p')}));

TEST(UserCredentialsDTO, EscapesEveryValueInItsPlace)
{
    UserCredentialsDTO credentials;
    credentials.nestrelName = "n<1>";
    credentials.username = "a&b";
    credentials.password = "";
    EXPECT_EQ(credentials.generateXML(), "<session nestrel=\"n&lt;1&gt;\" username=\"a&amp;b\" password=\"\"/>");
    std::unique_ptr<UserCredentialsDTO> copy(credentials.clone());
    EXPECT_EQ(copy->generateXML(), credentials.generateXML());
}

TEST(StashwellDTO, DefaultsAndCloneAndTheFlagSent)
{
    StashwellDTO setting;
    EXPECT_FALSE(setting.userIsAdmin);
    EXPECT_FALSE(setting.stashwellEnabled);
    EXPECT_EQ(setting.password, "");
    EXPECT_EQ(setting.generateXML(), "<stashwell enabled=\"false\" password=\"\"/>");

    // stashwellEnabled is left false, so the copy shows that each field is cloned separately.
    setting.userIsAdmin = true;
    setting.password = "p";
    std::unique_ptr<StashwellDTO> copy(setting.clone());
    EXPECT_TRUE(copy->userIsAdmin);
    EXPECT_FALSE(copy->stashwellEnabled);
    EXPECT_EQ(copy->password, "p");
    // The administrator flag is never sent.
    EXPECT_EQ(copy->generateXML(), "<stashwell enabled=\"false\" password=\"p\"/>");
}
}
