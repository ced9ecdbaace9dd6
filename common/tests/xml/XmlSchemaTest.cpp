/*
 * Tests loading the XSD schema from a path template whose %s is filled from LOGNAME, validation of
 * Quenlor roots against that schema, and SetNamespace. The Schema fixture writes a schema into a
 * temporary folder and points the template there. On teardown it restores LOGNAME, unloads the
 * schema and restores the template, so each test starts with s_pSchema null. load() sets or unsets
 * LOGNAME and calls LoadXSDSchema, which these tests show leaves s_pSchema null when the file is
 * absent or invalid, when the path is too long, or when the login is unfit.
 */
#include "common/framework/xml/XmlParser.h"

#include "common/QuenlorException.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
// The schema members are the parser's own; a derived class reaches them.
class SchemaParser : public XmlParser
{
public:
    using XmlParser::LoadXSDSchema;
    using XmlParser::s_pSchema;
    using XmlParser::s_strSchemaPath;
    using XmlParser::s_szSchemaNamespace;
    using XmlParser::SetNamespace;
    xmlNode* root() const { return rootNode; }
};

std::string schemaText()
{
    // The root r takes any number of s children and an integer attribute n, and elementFormDefault
    // qualified puts s in the target namespace too.
    return std::string("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"") +
           SchemaParser::s_szSchemaNamespace +
           "\" elementFormDefault=\"qualified\">"
           "<xs:element name=\"r\"><xs:complexType><xs:sequence>"
           "<xs:element name=\"s\" minOccurs=\"0\" maxOccurs=\"unbounded\"/>"
           "</xs:sequence><xs:attribute name=\"n\" type=\"xs:integer\"/></xs:complexType></xs:element>"
           "</xs:schema>";
}

// The template points into a private folder: /home is never touched.
class Schema : public ::testing::Test
{
protected:
    Schema() : savedTemplate(SchemaParser::s_strSchemaPath)
    {
        // LOGNAME is saved together with whether it was set at all, so the destructor can restore
        // it exactly.
        const char* login = std::getenv("LOGNAME");
        hadLogin = login != nullptr;
        savedLogin = hadLogin ? login : "";
        std::filesystem::create_directories(dir.file("user"));
        std::filesystem::create_directories(dir.file("home"));
        testfiles::writeFile(dir.file("user/stowkeep.xsd"), schemaText());
        SchemaParser::s_strSchemaPath = dir.file("%s/stowkeep.xsd");
    }
    ~Schema() override
    {
        if (hadLogin)
            ::setenv("LOGNAME", savedLogin.c_str(), 1);
        else
            ::unsetenv("LOGNAME");
        // Nothing loads from the template restored: this unloads.
        SchemaParser::s_strSchemaPath = dir.file("none/%s");
        // SchemaPath.DefaultTemplateNamesTheUsersHome expects s_pSchema to be null, and that
        // depends on this unload.
        SchemaParser::LoadXSDSchema();
        SchemaParser::s_strSchemaPath = savedTemplate;
    }

    void load(const char* login)
    {
        // nullptr unsets LOGNAME instead of setting it empty, so both cases can be tested.
        if (login != nullptr)
            ::setenv("LOGNAME", login, 1);
        else
            ::unsetenv("LOGNAME");
        SchemaParser::LoadXSDSchema();
    }

    testfiles::TempDir dir;
    std::string savedTemplate;
    bool hadLogin = false;
    std::string savedLogin;
};
}

TEST(SchemaPath, DefaultTemplateNamesTheUsersHome)
{
    // The default puts the login between /home and the file name.
    EXPECT_EQ(SchemaParser::s_strSchemaPath, "/home/%s/stowkeep.xsd");
    EXPECT_EQ(SchemaParser::s_pSchema, nullptr);
}

TEST_F(Schema, ValidDocumentGetsTheSchemaNamespace)
{
    load("user");
    ASSERT_NE(SchemaParser::s_pSchema, nullptr);

    SchemaParser parser;
    // n is an integer and s may repeat, so the document is valid.
    parser.startParsing("<r n=\"4\"><s/><s/></r>", true);
    ASSERT_NE(parser.root()->ns, nullptr);
    // The root takes the schema namespace as a default namespace with no prefix, and its child
    // uses the same xmlNs.
    EXPECT_STREQ(reinterpret_cast<const char*>(parser.root()->ns->href), SchemaParser::s_szSchemaNamespace);
    EXPECT_EQ(parser.root()->ns->prefix, nullptr);
    EXPECT_EQ(parser.root()->children->ns, parser.root()->ns);
    // Attributes keep their own (none).
    EXPECT_EQ(parser.root()->properties->ns, nullptr);
}

TEST_F(Schema, InvalidDocumentThrowsSchemaErrorWithTheValidatorsResult)
{
    load("user");
    SchemaParser parser;
    try
    {
        // "four" is not an integer, and t is not declared.
        parser.startParsing("<r n=\"four\"><t/></r>", true);
        FAIL() << "validated";
    }
    catch (const QuenlorException& e)
    {
        EXPECT_EQ(e.GetError(), QuenlorException::XMLSchemaError);
        EXPECT_GT(e.GetNativeError(), 0);
        EXPECT_NE(std::string(e.what()), "");
    }
    // Reporting the validator's result also cleared the thread's last error.
    EXPECT_EQ(xmlGetLastError(), nullptr);
}

TEST_F(Schema, OnlyQuenlorRootsAreValidated)
{
    load("user");
    SchemaParser parser;
    // With quenlorRoot false, the undeclared t is not validated and no namespace is added.
    parser.startParsing("<r><t/></r>", false);
    EXPECT_EQ(parser.root()->ns, nullptr);
}

TEST_F(Schema, RootInAnotherNamespaceKeepsIt)
{
    load("user");
    SchemaParser parser;
    // The root's own namespace is not replaced, so it does not match the schema's target and the
    // parse throws.
    EXPECT_THROW(parser.startParsing("<r xmlns=\"urn:other\"/>", true), QuenlorException);
}

TEST_F(Schema, AMissingSchemaTurnsValidationOff)
{
    load("user");
    ASSERT_NE(SchemaParser::s_pSchema, nullptr);
    // There is no nobody folder, so the reload fails and clears the schema loaded before it, and
    // the undeclared t then parses.
    load("nobody");
    EXPECT_EQ(SchemaParser::s_pSchema, nullptr);
    SchemaParser parser;
    parser.startParsing("<r><t/></r>", true);
}

TEST_F(Schema, AnInvalidSchemaTurnsValidationOff)
{
    std::filesystem::create_directories(dir.file("broken"));
    // An unterminated tag leaves no schema to compile.
    testfiles::writeFile(dir.file("broken/stowkeep.xsd"), "<xs:schema");
    load("broken");
    EXPECT_EQ(SchemaParser::s_pSchema, nullptr);
}

class UnfitLogin : public Schema, public ::testing::WithParamInterface<const char*>
{
};

// LOGNAME names one folder: never a way out of the template's place.
TEST_P(UnfitLogin, LoadsNothing)
{
    // home exists but holds no folders; "../user" would resolve to the real schema in user, so a
    // null result there shows that the name was refused, not that no file was found.
    SchemaParser::s_strSchemaPath = dir.file("home/%s/stowkeep.xsd");
    load(GetParam());
    EXPECT_EQ(SchemaParser::s_pSchema, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Names, UnfitLogin,
                         ::testing::Values(nullptr, "", ".", "..", "../user", "x/../../user"));

TEST_F(Schema, PathLongerThan99CharactersLoadsNothing)
{
    const std::string name = "user";
    const std::string prefix = dir.path() + "/";
    const std::string suffix = "/stowkeep.xsd";
    // Pad the folder so that the path is exactly 100 characters.
    const std::size_t fixed = prefix.size() + 1 + name.size() + suffix.size();
    // Keeps pad at 11 or more, so the shortened folder still has a name.
    ASSERT_LT(fixed, 90u);
    const std::size_t pad = 100 - fixed;
    const std::string longDir = dir.path() + "/" + std::string(pad, 'p');
    std::filesystem::create_directories(longDir + "/user");
    testfiles::writeFile(longDir + "/user/stowkeep.xsd", schemaText());

    SchemaParser::s_strSchemaPath = longDir + "/%s/stowkeep.xsd";
    load("user");
    // A path of 100 characters loads nothing.
    EXPECT_EQ(SchemaParser::s_pSchema, nullptr);

    // One character shorter fits.
    std::filesystem::rename(longDir, longDir.substr(0, longDir.size() - 1));
    // Dropping one p makes the path 99 characters, which loads.
    SchemaParser::s_strSchemaPath = longDir.substr(0, longDir.size() - 1) + "/%s/stowkeep.xsd";
    load("user");
    EXPECT_NE(SchemaParser::s_pSchema, nullptr);
}

TEST(SetNamespace, ReachesSiblingsAndDescendantsButNotOtherNamespaces)
{
    SchemaParser parser;
    parser.startParsing("<r><a><b>t</b></a><c xmlns=\"urn:o\"><d/></c><e/></r>", false);
    // a is the root's first child, and e is the last of a's following siblings.
    xmlNode* a = parser.root()->children;
    xmlNs* ns = xmlNewNs(parser.root(), reinterpret_cast<const xmlChar*>("urn:n"), nullptr);
    SchemaParser::SetNamespace(a, ns);

    EXPECT_EQ(parser.root()->ns, nullptr); // above the start
    EXPECT_EQ(a->ns, ns);
    EXPECT_EQ(a->children->ns, ns);                     // b
    // Text nodes are skipped.
    EXPECT_EQ(a->children->children->ns, nullptr);      // text
    xmlNode* c = a->next;
    // c declares its own namespace and keeps it, and so does its child d.
    EXPECT_STREQ(reinterpret_cast<const char*>(c->ns->href), "urn:o");
    EXPECT_STREQ(reinterpret_cast<const char*>(c->children->ns->href), "urn:o");
    EXPECT_EQ(c->next->ns, ns); // e
}
