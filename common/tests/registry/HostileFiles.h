#pragma once

// Preference files built to crash or stall a careless loader, shared by the
// loader's own test and the start-up tests of the real program.

#include <cstddef>
#include <string>

namespace hostile
{
inline std::string repeated(std::size_t count, const std::string& text)
{
    std::string all;
    all.reserve(count * text.size());
    for (std::size_t i = 0; i < count; ++i)
        all += text;
    return all;
}

// Elements nested depth levels, with inner at the bottom.
inline std::string nested(std::size_t depth, const std::string& open, const std::string& inner = "")
{
    return repeated(depth, open) + inner + repeated(depth, "</a>");
}

const char kDeclaration[] = "<?xml version=\"1.0\"?>";

// End tags before the root, which the XML library passes over, then as many
// elements nested.
inline std::string strayEndTags(std::size_t count)
{
    return repeated(count, "</a>") + repeated(count, "<a>");
}

// Elements nested count levels whose names start with byte 0x7F, which the
// library takes for a letter.
inline std::string namesFrom0x7F(std::size_t count)
{
    return repeated(count, "<\x7F>");
}

// Elements nested count levels whose end tags the library steps over as part
// of the multi-byte character that the lead byte 0xE0 begins.
inline std::string leadByteBeforeAnEndTag(std::size_t count)
{
    return kDeclaration + repeated(count, "<a>\xE0</>");
}

// An attribute value whose closing quote the library steps over the same
// way, then count elements nested.
inline std::string leadByteBeforeAQuote(std::size_t count)
{
    return kDeclaration + std::string("<r b=\"\xE0\"='\">") + repeated(count, "<a>");
}

// One element with count empty attributes of distinct four-letter names.
inline std::string withAttributes(std::size_t count)
{
    std::string text = "<Root";
    for (std::size_t i = 0; i < count; ++i)
    {
        text += ' ';
        for (std::size_t n = i, letter = 0; letter < 4; ++letter, n /= 26)
            text += static_cast<char>('a' + n % 26);
        text += "=\"\"";
    }
    return text + "/>";
}
} // namespace hostile
