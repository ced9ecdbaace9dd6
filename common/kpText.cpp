#include "common/kpText.h"

#include <glib.h>

namespace kpText
{
std::string Utf8FromBytes(const std::string& bytes)
{
    std::string text;
    text.reserve(bytes.size());
    const char* next = bytes.data();
    const char* const end = next + bytes.size();
    while (next < end)
    {
        const gchar* validEnd = nullptr;
        g_utf8_validate(next, end - next, &validEnd);
        text.append(next, validEnd);
        if (validEnd == end)
            break;
        // A byte outside any valid sequence: its Latin-1 character, which is
        // the code point of the same number.
        const auto byte = static_cast<unsigned char>(*validEnd);
        if (byte < 0x80)
        {
            text += static_cast<char>(byte);
        }
        else
        {
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
        next = validEnd + 1;
    }
    return text;
}

std::string Utf8FromBytes(const std::string& bytes, std::size_t maxCharacters)
{
    std::string text = Utf8FromBytes(bytes);
    // Valid UTF-8 now: a character starts at every byte that is not a
    // continuation byte (10xxxxxx).
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == maxCharacters)
        {
            text.resize(i);
            break;
        }
    }
    return text;
}

wxString FromBytes(const std::string& bytes)
{
    const std::string text = Utf8FromBytes(bytes);
    return wxString::FromUTF8(text.data(), text.size());
}
}
