#pragma once

#include <wx/string.h>
#include <wx/strvararg.h>

#include <cstddef>
#include <string>

// A text key ("IDS_YES") and a number key (503, looked up as "503").
typedef const char* ResIDType;
typedef unsigned int ResIDTypeNum;

// The user-visible texts as UTF-8 std::string: the string table's text of a
// key (the key itself when no table holds it), with every "%p" replaced by
// the settings file's [Default] ProductName (default "Nestrel") and then
// every "%v" by its ServerDevice (default the product name), both read
// afresh for each text. The table's text is cut to 1022 bytes, the names to
// 255, never inside a character. Nothing throws; nothing is logged.
//
// FormatString uses such a text as a printf format for its further
// arguments. The arguments are checked against the text's conversions (by
// type and number, positional "%1$s" included) before formatting: a text
// whose conversions the arguments do not fit is answered as LoadString
// gives it, unformatted, instead of reading arguments that are not there.
// Text arguments may be char pointers and std::string (UTF-8) or wxString.
// The product and device names are inserted as literal text: a '%' in them
// is never a conversion. A literal '%' of the text itself is written "%%".
namespace kpStringLoaderSTD
{
std::string LoadString(ResIDType key);
std::string LoadString(ResIDTypeNum id);

// The result is cut to 2999 bytes, never inside a character.
template <typename... Args>
std::string FormatString(ResIDType key, const Args&... args);
template <typename... Args>
std::string FormatString(ResIDTypeNum id, const Args&... args);
}

namespace kpStringLoaderDetail
{
// A loaded text in its two forms: as LoadString answers it, and ready to be
// used as a format (the '%' that the names brought in doubled).
struct LoadedText
{
    wxString plain;
    wxString format;
};

LoadedText Load(ResIDType key);
std::string KeyOf(ResIDTypeNum id);

// True when the conversions of format take exactly the arguments whose
// format-type masks (wxFormatString::ArgumentType) are given, in order.
bool FitsArguments(const wxString& format, const int* masks, std::size_t count);

std::string CutUtf8(std::string text, std::size_t maxBytes);

// Text arguments become wxString (kpText::FromBytes) so that the toolkit's wide
// formatting never reads a narrow string as a wide one.
wxString TextArgument(const char* text);
inline wxString Normalize(const char* text) { return TextArgument(text); }
inline wxString Normalize(char* text) { return TextArgument(text); }
inline wxString Normalize(const std::string& text) { return TextArgument(text.c_str()); }
inline const wxString& Normalize(const wxString& text) { return text; }
template <typename T>
const T& Normalize(const T& value)
{
    return value;
}

template <typename T>
struct ArgumentMask
{
    // A type the formatter has no conversion for does not compile here.
    static constexpr int value = wxFormatStringSpecifier<T>::value;
};
template <>
struct ArgumentMask<wxString>
{
    static constexpr int value = wxFormatString::Arg_String;
};

template <typename... Args>
wxString FormatNormalized(const LoadedText& text, const Args&... args)
{
    const int masks[] = {ArgumentMask<Args>::value..., 0};
    if (!FitsArguments(text.format, masks, sizeof...(Args)))
        return text.plain;
    return wxString::Format(text.format, args...);
}

template <typename... Args>
wxString Format(const LoadedText& text, const Args&... args)
{
    return FormatNormalized(text, Normalize(args)...);
}
}

template <typename... Args>
std::string kpStringLoaderSTD::FormatString(ResIDType key, const Args&... args)
{
    const wxString text = kpStringLoaderDetail::Format(kpStringLoaderDetail::Load(key), args...);
    return kpStringLoaderDetail::CutUtf8(text.utf8_string(), 2999);
}

template <typename... Args>
std::string kpStringLoaderSTD::FormatString(ResIDTypeNum id, const Args&... args)
{
    return FormatString(kpStringLoaderDetail::KeyOf(id).c_str(), args...);
}
