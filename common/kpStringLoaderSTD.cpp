#include "common/kpStringLoaderSTD.h"

#include "common/kpText.h"
#include "common/kpUtility.h"
#include "common/linux/LocalizedStrings.h"


namespace
{
// The longest table text delivered whole: a 1024-byte buffer, its last byte
// never written, one byte for the NUL.
const std::size_t kTextBytes = 1022;
const unsigned long kNameBytes = 255;

// The table's text for key, or key itself; no substitution.
std::string LoadStringFromResources(ResIDType key)
{
    // The empty msgid is a catalog's header entry, not a text.
    if (key == nullptr || *key == '\0')
        return std::string();
    const wxString text = CopyLocalizedString(wxString::FromUTF8(key));
    return kpStringLoaderDetail::CutUtf8(text.utf8_string(), kTextBytes);
}

// A settings value as valid UTF-8: a character that the length limit cut
// is dropped, and bytes that are not UTF-8 are read as Latin-1.
std::string readName(const char* key, const std::string& defaultValue)
{
    char value[kNameBytes + 1] = {};
    const unsigned long length =
        kpUtility::GetPrivateProfileString("Default", key, defaultValue.c_str(), value, kNameBytes);
    const std::string name(value);
    if (name.empty() || !wxString::FromUTF8(name).empty())
        return name;
    if (length == kNameBytes)
    {
        const std::string cut = kpStringLoaderDetail::CutUtf8(name, kNameBytes);
        if (cut.empty() || !wxString::FromUTF8(cut).empty())
            return cut;
    }
    return kpText::Utf8FromBytes(name);
}

// A text under substitution, with a mark for every byte that a name brought
// in, so that those bytes can be kept literal when the text is a format.
struct MarkedText
{
    std::string text;
    std::string fromName;
};

// Replaces every marker, searching on after each inserted value, so that a
// marker inside the value is left as it is.
void replaceAll(MarkedText& marked, const char* marker, const std::string& value)
{
    std::size_t position = 0;
    while ((position = marked.text.find(marker, position)) != std::string::npos)
    {
        marked.text.replace(position, 2, value);
        marked.fromName.replace(position, 2, value.size(), '\1');
        position += value.size();
    }
}

MarkedText substituted(ResIDType key)
{
    MarkedText marked;
    marked.text = LoadStringFromResources(key);
    marked.fromName.assign(marked.text.size(), '\0');

    const std::string product = readName("ProductName", "Nestrel");
    const std::string device = readName("ServerDevice", product);
    // "%v" is replaced after "%p", in the product names too.
    replaceAll(marked, "%p", product);
    replaceAll(marked, "%v", device);
    return marked;
}
}

namespace kpStringLoaderSTD
{
std::string LoadString(ResIDType key)
{
    return substituted(key).text;
}

std::string LoadString(ResIDTypeNum id)
{
    return LoadString(kpStringLoaderDetail::KeyOf(id).c_str());
}
}

namespace kpStringLoaderDetail
{
LoadedText Load(ResIDType key)
{
    const MarkedText marked = substituted(key);
    std::string format;
    format.reserve(marked.text.size());
    for (std::size_t i = 0; i < marked.text.size(); ++i)
    {
        // A name's '%' doubled reads as the literal '%' the formatter
        // writes back, never as the start of a conversion.
        if (marked.text[i] == '%' && marked.fromName[i] != '\0')
            format += '%';
        format += marked.text[i];
    }
    return LoadedText{wxString::FromUTF8(marked.text), wxString::FromUTF8(format)};
}

std::string KeyOf(ResIDTypeNum id)
{
    // Printed unsigned, so that no id turns into a negative key.
    return std::to_string(id);
}

bool FitsArguments(const wxString& format, const int* masks, std::size_t count)
{
    const wxFormatString conversions(format);
    for (std::size_t i = 0; i < count; ++i)
    {
        const int wanted = conversions.GetArgumentType(static_cast<unsigned>(i + 1));
        if ((wanted & masks[i]) != wanted)
            return false;
    }
    // A conversion beyond the last argument would read what was never passed.
    return conversions.GetArgumentType(static_cast<unsigned>(count + 1)) == wxFormatString::Arg_Unused;
}

std::string CutUtf8(std::string text, std::size_t maxBytes)
{
    if (text.size() > maxBytes)
        text.resize(maxBytes);
    // Step back over the continuation bytes to the last lead byte; drop that
    // character when it lacks bytes.
    std::size_t start = text.size();
    std::size_t continuations = 0;
    while (start > 0 && continuations < 3 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
    {
        --start;
        ++continuations;
    }
    if (start == 0)
        return text;
    const unsigned char lead = static_cast<unsigned char>(text[start - 1]);
    const std::size_t needed = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (lead >= 0xC0 && continuations < needed)
        text.resize(start - 1);
    return text;
}

wxString TextArgument(const char* text)
{
    if (text == nullptr)
        return wxString("(null)");
    return kpText::FromBytes(text);
}
}
