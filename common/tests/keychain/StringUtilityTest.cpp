/*
 * Table-driven tests pin down four kpUtility helpers. UriEncode percent-encodes every byte except
 * ASCII letters and digits. rot13 undoes itself and leaves non-letters alone.
 * MakeBackslashForwardSlash rewrites a C string in place and returns its argument. OpenWeb passes
 * only well-formed http or https URLs to the first xdg-open on PATH. For the OpenWeb tests a shell
 * script named xdg-open is put in a temporary folder ahead of PATH; it writes its argument count
 * and each argument to a record file, so a test can read back exactly what was launched, or find
 * that nothing was.
 */
#include "common/kpUtility.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

// ---- UriEncode

struct EncodeCase
{
    // Raw bytes that may hold a NUL, so a std::string built with an explicit length keeps the
    // embedded-zero row intact where a C string would end early.
    std::string input;
    std::string expected;
};

class UriEncodeTable : public testing::TestWithParam<EncodeCase>
{
};

// Hex digits come out uppercase, and even hyphen, dot, underscore and tilde are encoded, as the
// "-._~" row shows.
TEST_P(UriEncodeTable, EncodesEveryByteButLettersAndDigits)
{
    EXPECT_EQ(kpUtility::UriEncode(GetParam().input), GetParam().expected);
}

// Bytes at or above 0x80 are encoded one by one, so the two-byte row becomes %C3%A9: the encoder
// works on bytes, not characters. The length-3 row keeps its NUL, which must become %00 rather
// than end the input.
INSTANTIATE_TEST_SUITE_P(
    Bytes, UriEncodeTable,
    testing::Values(EncodeCase{"", ""}, EncodeCase{"AZaz09", "AZaz09"}, EncodeCase{"a b", "a%20b"},
                    EncodeCase{"/", "%2F"}, EncodeCase{"-._~", "%2D%2E%5F%7E"}, EncodeCase{"%", "%25"},
                    EncodeCase{"?&=+#", "%3F%26%3D%2B%23"}, EncodeCase{"\xC3\xA9", "%C3%A9"},
                    EncodeCase{"\xFF\x80\x7F", "%FF%80%7F"}, EncodeCase{std::string("a\0b", 3), "a%00b"},
                    EncodeCase{"user@host:1", "user%40host%3A1"}));

// ---- rot13

struct Rot13Case
{
    // Plain C strings are enough here because no row holds a NUL; the test converts each one from
    // UTF-8 into a wxString.
    const char* input;
    const char* expected;
};

class Rot13Table : public testing::TestWithParam<Rot13Case>
{
};

// Applying rot13 twice must give back the input, which also checks that the shift wraps within
// each case: z (index 25) plus 13 is 38, minus 26 is 12, which is m.
TEST_P(Rot13Table, ShiftsLettersThirteenPlacesAndBack)
{
    wxString text = wxString::FromUTF8(GetParam().input);
    kpUtility::rot13(text);
    EXPECT_EQ(text, wxString::FromUTF8(GetParam().expected));
    kpUtility::rot13(text);
    EXPECT_EQ(text, wxString::FromUTF8(GetParam().input));
}

// The punctuation row uses the characters just outside each letter range ('@' before A, '[' after
// Z, '`' before a, '{' after z), and none of them may move. The last row shows multibyte
// characters left as they are while the ASCII b becomes o.
INSTANTIATE_TEST_SUITE_P(
    Texts, Rot13Table,
    testing::Values(Rot13Case{"", ""}, Rot13Case{"a", "n"}, Rot13Case{"n", "a"}, Rot13Case{"M", "Z"},
                    Rot13Case{"z", "m"}, Rot13Case{"Hello, World!", "Uryyb, Jbeyq!"},
                    Rot13Case{"0123 @[`{", "0123 @[`{"},
                    Rot13Case{"abcdefghijklmnopqrstuvwxyz", "nopqrstuvwxyzabcdefghijklm"},
                    Rot13Case{"\xC3\xA4 b \xE2\x82\xAC", "\xC3\xA4 o \xE2\x82\xAC"}));

// ---- MakeBackslashForwardSlash

class BackslashTable : public testing::TestWithParam<std::pair<std::string, std::string>>
{
};

TEST_P(BackslashTable, TurnsBackslashesIntoSlashesInPlace)
{
    std::string path = GetParam().first;
    // The helper works in place on the buffer it is given, so it must return that same pointer and
    // not a copy.
    EXPECT_EQ(kpUtility::MakeBackslashForwardSlash(path.data()), path.data());
    EXPECT_EQ(path, GetParam().second);
}

// Each backslash becomes exactly one slash, doubled and trailing ones included; a string with no
// backslash, or an empty one, is left unchanged.
INSTANTIATE_TEST_SUITE_P(Paths, BackslashTable,
                         testing::Values(std::make_pair("", ""), std::make_pair("no/change", "no/change"),
                                         std::make_pair("Software\\Quenlor Corporation\\1.3",
                                                        "Software/Quenlor Corporation/1.3"),
                                         std::make_pair("\\\\", "//"), std::make_pair("end\\", "end/")));

TEST(MakeBackslashForwardSlash, NullStaysNull)
{
    EXPECT_EQ(kpUtility::MakeBackslashForwardSlash(nullptr), nullptr);
}

// ---- OpenWeb

namespace
{
// Puts a recording "xdg-open" first on PATH for the fixture's lifetime.
class FakeOpener : public testing::Test
{
protected:
    // Saves PATH, taking an unset PATH as empty, then writes the recording script, makes it
    // executable and puts the temp folder first so the script shadows any real xdg-open. The
    // script writes record.tmp and then renames it, so waitForRecord never reads a half-written
    // record.
    void SetUp() override
    {
        const char* path = std::getenv("PATH");
        m_oldPath = path != nullptr ? path : "";
        m_record = m_dir.path() + "/record";
        const std::string opener = m_dir.path() + "/xdg-open";
        testfiles::writeFile(opener,
                             "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } >\"" +
                                 m_record + ".tmp\"\nmv \"" + m_record + ".tmp\" \"" + m_record + "\"\n");
        ::chmod(opener.c_str(), 0755);
        ::setenv("PATH", (m_dir.path() + ":" + m_oldPath).c_str(), 1);
    }

    // Restores the saved PATH; a PATH that was unset before comes back set to an empty string.
    void TearDown() override { ::setenv("PATH", m_oldPath.c_str(), 1); }

    // What the opener was started with, once it has run (empty if never).
    std::string waitForRecord() const
    {
        // Polls every 50 ms for at most 200 tries, about ten seconds, because OpenWeb may start
        // the opener without waiting for it; after that it reads whatever is at the record path.
        for (int i = 0; i < 200 && !testfiles::exists(m_record); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return testfiles::readFile(m_record);
    }

    testfiles::TempDir m_dir;
    // File that the script moves into place after writing the argument count and then each
    // argument, one per line.
    std::string m_record;
    std::string m_oldPath;
};

class OpenWebAccepted : public FakeOpener, public testing::WithParamInterface<const char*>
{
};

class OpenWebRefused : public FakeOpener, public testing::WithParamInterface<const char*>
{
};
} // namespace

TEST_P(OpenWebAccepted, StartsTheOpenerWithTheUrlAsItsOneArgument)
{
    ASSERT_TRUE(kpUtility::OpenWeb(GetParam()));
    // A first line of "1" followed by the URL itself proves the URL reached the opener as one
    // unchanged argument, not split or expanded on characters such as & ? # or $.
    EXPECT_EQ(waitForRecord(), std::string("1\n") + GetParam() + "\n");
}

// The scheme's case does not matter, and ports, queries, percent escapes, fragments, user info and
// bracketed IPv6 hosts are all accepted.
INSTANTIATE_TEST_SUITE_P(Urls, OpenWebAccepted,
                         testing::Values("http://example.test/", "https://example.test",
                                         "HTTPS://example.test:8443/a/b?c=d&e=%20f#top",
                                         "https://user@127.0.0.1/$x;y", "http://[::1]:80/"));

TEST_P(OpenWebRefused, AnswersFalseAndStartsNothing)
{
    EXPECT_FALSE(kpUtility::OpenWeb(GetParam()));
    EXPECT_FALSE(testfiles::exists(m_record));
}

// Refused rows cover other schemes, a bare host, an option-like string, an empty or missing host,
// and URLs with blanks, quotes, backquotes, control characters or bytes above 0x7F.
INSTANTIATE_TEST_SUITE_P(Urls, OpenWebRefused,
                         testing::Values("", "example.test", "file:///etc/passwd", "javascript:alert(1)",
                                         "mailto:someone@example.test", "--help", "ftp://example.test/",
                                         "http://", "https:///path", "https://user@/path", "https://:443/",
                                         "http://example.test/a b", "http://example.test/\"quoted\"",
                                         "http://example.test/\ttab", "http://example.test/\nsecond-line",
                                         "http://example.test/`id`", "http://example.test/\xC3\xA9"));

TEST_F(FakeOpener, NullUrlIsRefused)
{
    EXPECT_FALSE(kpUtility::OpenWeb(nullptr));
}

TEST(OpenWeb, NoOpenerOnThePathAnswersFalse)
{
    testfiles::TempDir empty;
    const std::string oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    ::setenv("PATH", empty.path().c_str(), 1);
    const bool opened = kpUtility::OpenWeb("https://example.test/");
    ::setenv("PATH", oldPath.c_str(), 1);
    EXPECT_FALSE(opened);
}
