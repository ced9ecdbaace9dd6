// Reading and checking a preference file: what the XML library cannot load,
// or could not load safely, is refused with a description; the file stays
// as it is.
#include "common/CRegistryFileLoader.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace
{
std::string repeated(int count, const std::string& text)
{
    std::string all;
    for (int i = 0; i < count; ++i)
        all += text;
    return all;
}

// Elements nested depth levels, with inner at the bottom.
std::string nested(int depth, const std::string& open, const std::string& inner = "")
{
    return repeated(depth, open) + inner + repeated(depth, "</a>");
}

struct BrokenFile
{
    const char* name;
    std::string content;
    const char* message;
    bool folder = false; // a folder in the file's place
};

std::ostream& operator<<(std::ostream& out, const BrokenFile& c)
{
    return out << c.name;
}

class UnloadableFiles : public ::testing::TestWithParam<BrokenFile>
{
protected:
    testfiles::TempDir dir;
    std::string file = dir.file("prefs.xml");
};
} // namespace

TEST_P(UnloadableFiles, AreRefusedWithTheLibrarysDescriptionAndStayAsTheyAre)
{
    if (!GetParam().folder)
        testfiles::writeFile(file, GetParam().content);
    else
        ::mkdir(file.c_str(), 0755);
    TiXmlDocument doc;
    std::string error;
    EXPECT_FALSE(CRegistryFileLoader::Load(doc, file, error));
    EXPECT_EQ(error, GetParam().message);
    if (!GetParam().folder)
    {
        EXPECT_EQ(testfiles::readFile(file), GetParam().content);
    }
}

// Nesting deeper than the parser's stack allows is refused before parsing,
// also where quotes or text could hide the tags from a careless count.
INSTANTIATE_TEST_SUITE_P(
    Files, UnloadableFiles,
    ::testing::Values(
        BrokenFile{"Empty", "", "Error document empty."},
        BrokenFile{"Blank", "  \n", "Error document empty."},
        BrokenFile{"Unclosed", "<Root>\n<Key Name=\"x\">\n</Root>",
                   "Error reading end tag. (line 3, column 1)"},
        BrokenFile{"UnclosedOtherLineEnds", "<Root>\r\n<Key Name=\"x\">\r</Root>",
                   "Error reading end tag. (line 3, column 1)"},
        // A multi-byte character cut short by the end of the file: the
        // library must not read past the text.
        BrokenFile{"CutCharacterInValue", "<Root><Key Name=\"a\xEE\x01",
                   "Error parsing Element. (line 1, column 12)"},
        BrokenFile{"CutCharacterInName", "<Root><Key\xF0", "Failed to read Element name (line 1, column 8)"},
        BrokenFile{"CutCharacterInText", "<Root><Key Name=\"a\">\xC3", "Error reading Element value."},
        BrokenFile{"CutCharacterBeforeNul", std::string("<Root><Key Name=\"a\xEE\x01\0<Root/>", 28),
                   "Error parsing Element. (line 1, column 12)"},
        BrokenFile{"Folder", "", "Failed to open file (not a regular file)", true},
        BrokenFile{"FiftyThousandLevels", nested(50000, "<a>"),
                   "Error document nested deeper than 256 levels. (line 1, column 769)"},
        BrokenFile{"OneLevelTooDeep", "<Root>\n" + nested(256, "<a>\n") + "</Root>",
                   "Error document nested deeper than 256 levels. (line 257, column 1)"},
        BrokenFile{"SlashInQuotedValues", nested(300, "<a n=\"/>\" m = '/>'>"),
                   "Error document nested deeper than 256 levels. (line 1, column 4865)"},
        BrokenFile{"QuoteInText", "<Root>it's" + nested(300, "<a>") + "'</Root>",
                   "Error document nested deeper than 256 levels. (line 1, column 776)"}),
    [](const ::testing::TestParamInfo<BrokenFile>& info) { return std::string(info.param.name); });

namespace
{
struct ShallowFile
{
    const char* name;
    std::string inside; // beside the value in key "K"
};

std::ostream& operator<<(std::ostream& out, const ShallowFile& c)
{
    return out << c.name;
}

class ShallowFiles : public ::testing::TestWithParam<ShallowFile>
{
protected:
    testfiles::TempDir dir;
    std::string file = dir.file("prefs.xml");
};
} // namespace

// Tags that are no elements do not count as levels.
TEST_P(ShallowFiles, LoadWhateverTheirTextHolds)
{
    testfiles::writeFile(file, "<?xml version=\"1.0\" ?>\n<!-- <a><a> -->\n<Root><Key Name=\"K\">" +
                                   GetParam().inside +
                                   "<Value Name=\"v\" Type=\"String\">ok</Value></Key></Root>");
    TiXmlDocument doc;
    std::string error;
    ASSERT_TRUE(CRegistryFileLoader::Load(doc, file, error)) << error;
    const TiXmlElement* value = TiXmlHandle(&doc).FirstChild("Root").FirstChild("Key").ToElement();
    ASSERT_NE(value, nullptr);
    value = value->LastChild() != nullptr ? value->LastChild()->ToElement() : nullptr;
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value->Attribute("Name"), "v");
    EXPECT_STREQ(value->GetText(), "ok");
}

INSTANTIATE_TEST_SUITE_P(
    Files, ShallowFiles,
    ::testing::Values(ShallowFile{"Comment", "<!--" + nested(300, "<a>") + "-->"},
                      ShallowFile{"Cdata",
                                  "<Value Name=\"c\"><![CDATA[" + nested(300, "<a>") + "]]></Value>"},
                      ShallowFile{"QuotedGreaterThan", "<Key Name=\"a>b\" Other='>'><Key Name=\"c\"/></Key>"},
                      ShallowFile{"ManyEmptyElements", repeated(300, "<Key Name=\"e\"/>")},
                      ShallowFile{"AtTheBound", "<Key Name=\"deep\">" + nested(253, "<a>") + "</Key>"}),
    [](const ::testing::TestParamInfo<ShallowFile>& info) { return std::string(info.param.name); });
