// Reading and checking a preference file: what the XML library cannot load,
// or could not load within a bounded time and stack, is refused with a
// description; the file stays as it is. Files that crashed or stalled the
// program before the bounds, and files just within and just past each bound.
#include "common/CRegistryFileLoader.h"

#include "HostileFiles.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>

using hostile::nested;
using hostile::repeated;
using hostile::withAttributes;

namespace
{
const std::size_t kMiB = 1024 * 1024;

// A root element with count empty children.
std::string withChildren(std::size_t count)
{
    return "<Root>" + repeated(count, "<a/>") + "</Root>";
}

// A root element padded with text to exactly size bytes.
std::string ofSize(std::size_t size)
{
    const std::string open = "<Root>";
    const std::string close = "</Root>";
    return open + std::string(size - open.size() - close.size(), 'x') + close;
}

// In a real preference file, beside the value "v" of key "K".
std::string inKey(const std::string& inside)
{
    return "<?xml version=\"1.0\" ?>\n<!-- <a><a> -->\n<Root><Key Name=\"K\">" + inside +
           "<Value Name=\"v\" Type=\"String\">ok</Value></Key></Root>";
}

struct FileCase
{
    const char* name;
    std::string content;
    const char* error;   // null: the file loads
    bool folder = false; // a folder in the file's place
};

std::ostream& operator<<(std::ostream& out, const FileCase& c)
{
    return out << c.name;
}

class PreferenceFiles : public ::testing::TestWithParam<FileCase>
{
protected:
    testfiles::TempDir dir;
    std::string file = dir.file("prefs.xml");
};

// The deepest element of a tree, counted without recursion.
int depthOf(const TiXmlNode* top)
{
    int deepest = 0;
    const TiXmlNode* node = top->FirstChild();
    int depth = 0;
    while (node != nullptr)
    {
        depth += node->ToElement() != nullptr;
        deepest = std::max(deepest, depth);
        if (node->FirstChild() != nullptr)
        {
            node = node->FirstChild();
            continue;
        }
        while (node != top && node->NextSibling() == nullptr)
        {
            depth -= node->ToElement() != nullptr;
            node = node->Parent();
        }
        if (node == top)
            break;
        depth -= node->ToElement() != nullptr;
        node = node->NextSibling();
    }
    return deepest;
}
} // namespace

TEST_P(PreferenceFiles, LoadOrAreRefusedWithADescriptionAndStayAsTheyAre)
{
    if (!GetParam().folder)
        testfiles::writeFile(file, GetParam().content);
    else
        ::mkdir(file.c_str(), 0755);
    TiXmlDocument doc;
    std::string error;
    const bool loaded = CRegistryFileLoader::Load(doc, file, error);
    if (GetParam().error == nullptr)
    {
        EXPECT_TRUE(loaded) << error;
        EXPECT_NE(doc.RootElement(), nullptr);
        EXPECT_LE(depthOf(&doc), CRegistryFileLoader::kMaxNesting);
    }
    else
    {
        EXPECT_FALSE(loaded);
        EXPECT_EQ(error, GetParam().error);
        EXPECT_EQ(doc.FirstChild(), nullptr);
    }
    if (!GetParam().folder)
    {
        EXPECT_EQ(testfiles::readFile(file), GetParam().content);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Broken, PreferenceFiles,
    ::testing::Values(
        FileCase{"Empty", "", "Error document empty."}, FileCase{"Blank", "  \n", "Error document empty."},
        FileCase{"Unclosed", "<Root>\n<Key Name=\"x\">\n</Root>",
                 "Error reading end tag. (line 3, column 1)"},
        FileCase{"UnclosedOtherLineEnds", "<Root>\r\n<Key Name=\"x\">\r</Root>",
                 "Error reading end tag. (line 3, column 1)"},
        // A multi-byte character cut short by the end of the file: the
        // library must not read past the text.
        FileCase{"CutCharacterInValue", "<Root><Key Name=\"a\xEE\x01",
                 "Error parsing Element. (line 1, column 12)"},
        FileCase{"CutCharacterInName", "<Root><Key\xF0", "Failed to read Element name (line 1, column 8)"},
        FileCase{"CutCharacterInText", "<Root><Key Name=\"a\">\xC3", "Error reading Element value."},
        FileCase{"CutCharacterBeforeNul", std::string("<Root><Key Name=\"a\xEE\x01\0<Root/>", 28),
                 "Error parsing Element. (line 1, column 12)"},
        FileCase{"Folder", "", "Failed to open file (not a regular file)", true}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

// Each bound: a file at it loads, one past it does not.
INSTANTIATE_TEST_SUITE_P(
    Bounds, PreferenceFiles,
    ::testing::Values(FileCase{"NestingAtTheBound",
                               inKey("<Key Name=\"deep\">" + nested(253, "<a>") + "</Key>"), nullptr},
                      FileCase{"NestingOneOver", "<Root>\n" + nested(256, "<a>\n") + "</Root>",
                               "Error document nested deeper than 256 levels. (line 257, column 1)"},
                      FileCase{"SizeAtTheBound", ofSize(kMiB), nullptr},
                      FileCase{"SizeOneOver", ofSize(kMiB + 1), "Failed to open file (larger than 1 MiB)"},
                      FileCase{"TagsAtTheBound", withChildren(2046), nullptr},
                      FileCase{"TagsOneOver", withChildren(2047),
                               "Error document holds more than 2048 '<' characters. (line 1, column 8195)"},
                      FileCase{"EqualsAtTheBound", withAttributes(2048), nullptr},
                      FileCase{"EqualsOneOver", withAttributes(2049),
                               "Error document holds more than 2048 '=' characters. (line 1, column 16395)"}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

// Files that once overflowed the stack or held start-up back for most of a
// minute, in the size that did, and in one within the counted bounds, which
// the parser takes and the tree's depth refuses. Tags that hide behind
// quotes, text or multi-byte characters make no difference. The library
// counts a multi-byte character (and what it steps over with it) as one
// column.
INSTANTIATE_TEST_SUITE_P(
    Hostile, PreferenceFiles,
    ::testing::Values(
        FileCase{"FiftyThousandLevels", nested(50000, "<a>"),
                 "Error document holds more than 2048 '<' characters. (line 1, column 6145)"},
        FileCase{"StrayEndTagsBeforeTheRoot", hostile::strayEndTags(50000),
                 "Error document holds more than 2048 '<' characters. (line 1, column 8193)"},
        FileCase{"StrayEndTagsWithinTheCount", hostile::strayEndTags(1024),
                 "Error document nested deeper than 256 levels. (line 1, column 4865)"},
        FileCase{"NamesFrom0x7F", hostile::namesFrom0x7F(50000),
                 "Error document holds more than 2048 '<' characters. (line 1, column 6145)"},
        FileCase{"NamesFrom0x7FWithinTheCount", hostile::namesFrom0x7F(2048),
                 "Error document nested deeper than 256 levels. (line 1, column 769)"},
        FileCase{"LeadByteBeforeAnEndTag", hostile::leadByteBeforeAnEndTag(50000),
                 "Error document holds more than 2048 '<' characters. (line 1, column 7187)"},
        FileCase{"LeadByteBeforeAnEndTagWithinTheCount", hostile::leadByteBeforeAnEndTag(1023),
                 "Error document nested deeper than 256 levels. (line 1, column 1302)"},
        FileCase{"LeadByteBeforeAQuote", hostile::leadByteBeforeAQuote(100000),
                 "Error document holds more than 2048 '<' characters. (line 1, column 6172)"},
        FileCase{"LeadByteBeforeAQuoteWithinTheCount", hostile::leadByteBeforeAQuote(2046),
                 "Error document nested deeper than 256 levels. (line 1, column 797)"},
        FileCase{"SlashInQuotedValues", nested(300, "<a n=\"/>\" m = '/>'>"),
                 "Error document nested deeper than 256 levels. (line 1, column 4865)"},
        FileCase{"QuoteInText", "<Root>it's" + nested(300, "<a>") + "'</Root>",
                 "Error document nested deeper than 256 levels. (line 1, column 776)"},
        FileCase{"HundredThousandAttributes", withAttributes(100000),
                 "Error document holds more than 2048 '=' characters. (line 1, column 16395)"},
        // Markup that makes no elements counts no levels.
        FileCase{"DeepComment", inKey("<!--" + nested(300, "<a>") + "-->"), nullptr},
        FileCase{"DeepCdata", inKey("<Value Name=\"c\"><![CDATA[" + nested(300, "<a>") + "]]></Value>"),
                 nullptr},
        FileCase{"QuotedGreaterThan", inKey("<Key Name=\"a>b\" Other='>'><Key Name=\"c\"/></Key>"), nullptr},
        FileCase{"ManyEmptyElements", inKey(repeated(300, "<Key Name=\"e\"/>")), nullptr}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });
