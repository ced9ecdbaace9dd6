#include "common/kpUtility.h"

#include <glib.h>

#include <array>
#include <cstring>
#include <memory>

namespace
{
constexpr std::array<bool, 256> makeSafeTable()
{
    std::array<bool, 256> table{};
    for (int c = '0'; c <= '9'; ++c)
        table[static_cast<std::size_t>(c)] = true;
    for (int c = 'A'; c <= 'Z'; ++c)
        table[static_cast<std::size_t>(c)] = true;
    for (int c = 'a'; c <= 'z'; ++c)
        table[static_cast<std::size_t>(c)] = true;
    return table;
}

// The bytes UriEncode leaves as they are: ASCII digits and letters only.
constexpr std::array<bool, 256> SAFE = makeSafeTable();

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool startsWithNoCase(const char* text, const char* prefix)
{
    return g_ascii_strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

// Characters RFC 3986 lets stand in a URL: printable ASCII without the
// blank and the delimiters it excludes.
bool isUrlCharacter(unsigned char c)
{
    return c > 0x20 && c < 0x7F && std::strchr("\"<>\\^`{|}", c) == nullptr;
}

// An absolute http or https URL with a host, made only of URL characters:
// nothing in it can become an option of the opener or a second argument.
bool isWebUrl(const char* url)
{
    const char* rest = nullptr;
    if (startsWithNoCase(url, "http://"))
        rest = url + 7;
    else if (startsWithNoCase(url, "https://"))
        rest = url + 8;
    else
        return false;

    for (const char* p = url; *p != '\0'; ++p)
        if (!isUrlCharacter(static_cast<unsigned char>(*p)))
            return false;

    const std::size_t authorityLength = std::strcspn(rest, "/?#");
    const char* at = static_cast<const char*>(std::memchr(rest, '@', authorityLength));
    const char* host = at != nullptr ? at + 1 : rest;
    return host < rest + authorityLength && *host != ':';
}

struct GErrorFree
{
    void operator()(GError* error) const noexcept { g_error_free(error); }
};
} // namespace

namespace kpUtility
{
void rot13(wxString& strText)
{
    for (wxString::iterator it = strText.begin(); it != strText.end(); ++it)
    {
        const wxUniChar c = *it;
        if (c >= 'a' && c <= 'z')
            *it = static_cast<char>('a' + (c.GetValue() - 'a' + 13) % 26);
        else if (c >= 'A' && c <= 'Z')
            *it = static_cast<char>('A' + (c.GetValue() - 'A' + 13) % 26);
    }
}

bool OpenWeb(const char* url)
{
    if (url == nullptr || !isWebUrl(url))
        return false;

    // xdg-open, the desktop's opener, gets the URL as its one argument: no
    // shell and no command line to split. GLib's spawn reports a missing
    // opener and leaves no zombie behind.
    char opener[] = "xdg-open";
    std::string argument(url);
    char* argv[] = {opener, argument.data(), nullptr};
    GError* rawError = nullptr;
    const gboolean started = g_spawn_async(
        nullptr, argv, nullptr, static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL),
        nullptr, nullptr, nullptr, &rawError);
    std::unique_ptr<GError, GErrorFree> error(rawError);
    return started && !error;
}

std::string UriEncode(const std::string& sSrc)
{
    std::string encoded;
    encoded.reserve(sSrc.size() * 3);
    for (const char c : sSrc)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (SAFE[byte])
        {
            encoded += c;
        }
        else
        {
            encoded += '%';
            encoded += kHexDigits[byte >> 4];
            encoded += kHexDigits[byte & 0x0F];
        }
    }
    return encoded;
}

char* MakeBackslashForwardSlash(char* path)
{
    if (path == nullptr)
        return path;
    for (char* p = path; *p != '\0'; ++p)
        if (*p == '\\')
            *p = '/';
    return path;
}
} // namespace kpUtility
