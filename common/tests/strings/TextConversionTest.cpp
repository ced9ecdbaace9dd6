/*
 * Checks how byte strings of unknown encoding become text: valid UTF-8 passes through unchanged,
 * and any byte that does not belong to a complete, well-formed sequence is read as the Latin-1
 * character of the same value. Each case gives the input bytes, the UTF-8 expected from
 * Utf8FromBytes and the code points expected from FromBytes, and one parameterized test checks
 * both conversions.
 */
#include "common/kpText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct BytesCase
{
    // Becomes the generated test name, so it must be a valid identifier and unique within the
    // suite.
    const char* name;
    std::string bytes;
    std::string utf8;
    // One entry per expected character, so the four-byte sequence in FourByteUtf8 is a single
    // entry.
    std::u32string characters;
};

class TextFromBytes : public ::testing::TestWithParam<BytesCase>
{
};
}

TEST_P(TextFromBytes, KeepsUtf8AndReadsEveryOtherByteAsLatin1)
{
    const BytesCase& c = GetParam();
    EXPECT_EQ(kpText::Utf8FromBytes(c.bytes), c.utf8);
    // Converting what was converted changes nothing.
    EXPECT_EQ(kpText::Utf8FromBytes(c.utf8), c.utf8);

    const wxString text = kpText::FromBytes(c.bytes);
    // The lengths are compared first so that a short result stops the test here instead of
    // indexing past its end.
    ASSERT_EQ(text.length(), c.characters.size());
    // Each character is widened to char32_t, so a code point above 0xFFFF is compared whole.
    for (size_t i = 0; i < c.characters.size(); ++i)
        EXPECT_EQ(static_cast<char32_t>(text[i].GetValue()), c.characters[i]) << "character " << i;
}

// In the Latin1 case the lone byte 0xFC becomes U+00FC, which is written back as the two bytes C3
// BC; in CutSequence the two bytes left of a three-byte sequence become two separate Latin-1
// characters.
INSTANTIATE_TEST_SUITE_P(
    Names, TextFromBytes,
    ::testing::Values(BytesCase{"Empty", "", "", U""},
                      BytesCase{"Ascii", "nas1.home", "nas1.home", U"nas1.home"},
                      BytesCase{"Utf8", "caf\xC3\xA9", "caf\xC3\xA9", U"caf\u00E9"},
                      BytesCase{"Latin1", "b\xFCro.home", "b\xC3\xBCro.home", U"b\u00FCro.home"},
                      BytesCase{"Mixed", "caf\xC3\xA9-b\xFCro", "caf\xC3\xA9-b\xC3\xBCro", U"caf\u00E9-b\u00FCro"},
                      BytesCase{"FourByteUtf8", "\xF0\x9F\x90\x8D", "\xF0\x9F\x90\x8D", U"\U0001F40D"},
                      // A sequence cut short, an overlong '/', an encoded surrogate.
                      BytesCase{"CutSequence", "ab\xE2\x82", "ab\xC3\xA2\xC2\x82", U"ab\u00E2\u0082"},
                      BytesCase{"Overlong", "\xC0\xAF", "\xC3\x80\xC2\xAF", U"\u00C0\u00AF"},
                      BytesCase{"Surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80", U"\u00ED\u00A0\u0080"}),
    [](const ::testing::TestParamInfo<BytesCase>& info) { return std::string(info.param.name); });
