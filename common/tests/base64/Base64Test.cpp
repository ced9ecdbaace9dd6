#include "common/Base64.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{
struct FreeBuffer
{
    void operator()(char* buffer) const noexcept { std::free(buffer); }
};
using Buffer = std::unique_ptr<char, FreeBuffer>;

std::string encode(const std::string& data)
{
    char* raw = nullptr;
    const unsigned int size =
        Base64::CreateMatchingEncodingBuffer(static_cast<unsigned int>(data.size()), &raw);
    Buffer buffer(raw);
    Base64::EncodeBuffer(data.data(), static_cast<unsigned int>(data.size()), buffer.get());
    EXPECT_LT(std::string(buffer.get()).size(), size);
    return buffer.get();
}

std::string decode(const std::string& text)
{
    char* raw = nullptr;
    const unsigned int size = Base64::CreateMatchingDecodingBuffer(text.c_str(), &raw);
    Buffer buffer(raw);
    const unsigned int written = Base64::DecodeBuffer(text.c_str(), buffer.get());
    EXPECT_LE(written, size) << "decoding overran its buffer";
    return std::string(buffer.get(), written);
}

std::string allBytes(std::size_t length)
{
    std::string data(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        data[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return data;
}
}

struct Vector
{
    std::string data;
    std::string text;
};

void PrintTo(const Vector& v, std::ostream* os)
{
    *os << '"' << v.text << '"';
}

class Base64Vectors : public ::testing::TestWithParam<Vector>
{
};

// RFC 4648 section 10, and the binary examples of its section 9.
INSTANTIATE_TEST_SUITE_P(Rfc4648, Base64Vectors,
                         ::testing::Values(Vector{"", ""}, Vector{"f", "Zg=="}, Vector{"fo", "Zm8="},
                                           Vector{"foo", "Zm9v"}, Vector{"foob", "Zm9vYg=="},
                                           Vector{"fooba", "Zm9vYmE="}, Vector{"foobar", "Zm9vYmFy"},
                                           Vector{"\x14\xfb\x9c\x03\xd9\x7e", "FPucA9l+"},
                                           Vector{"\x14\xfb\x9c\x03\xd9", "FPucA9k="},
                                           Vector{"\x14\xfb\x9c\x03", "FPucAw=="},
                                           Vector{std::string("\xfb\xff\x00", 3), "+/8A"}));

TEST_P(Base64Vectors, EncodesToTheStandardText)
{
    EXPECT_EQ(encode(GetParam().data), GetParam().text);
    // Without line breaks the buffer is exact: the text and its NUL.
    EXPECT_EQ(Base64::CalculateRecquiredEncodeOutputBufferSize(static_cast<unsigned int>(GetParam().data.size())),
              GetParam().text.size() + 1);
}

TEST_P(Base64Vectors, DecodesIntoABufferOfExactlyTheDecodedSize)
{
    EXPECT_EQ(Base64::CalculateRecquiredDecodeOutputBufferSize(GetParam().text.c_str()), GetParam().data.size());
    EXPECT_EQ(decode(GetParam().text), GetParam().data);
}

TEST(Base64, EncodeByteTripleFillsWithPaddingAndIgnoresOtherCounts)
{
    char out[5] = "????";
    Base64::EncodeByteTriple("M", 1, out);
    EXPECT_STREQ(out, "TQ==");
    Base64::EncodeByteTriple("Ma", 2, out);
    EXPECT_STREQ(out, "TWE=");
    Base64::EncodeByteTriple("Man", 3, out);
    EXPECT_STREQ(out, "TWFu");

    char untouched[5] = "????";
    Base64::EncodeByteTriple("Mann", 0, untouched);
    Base64::EncodeByteTriple("Mann", 4, untouched);
    EXPECT_STREQ(untouched, "????");
}

TEST(Base64, DecodeByteQuartetCountsTheBytesThePaddingLeaves)
{
    char out[3] = {};
    EXPECT_EQ(Base64::DecodeByteQuartet("TWFu", out), 3u);
    EXPECT_EQ(std::string(out, 3), "Man");
    EXPECT_EQ(Base64::DecodeByteQuartet("TWE=", out), 2u);
    EXPECT_EQ(std::string(out, 2), "Ma");
    EXPECT_EQ(Base64::DecodeByteQuartet("TQ==", out), 1u);
    EXPECT_EQ(out[0], 'M');
}

TEST(Base64, Tables)
{
    EXPECT_STREQ(Base64::BASE64_ALPHABET, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    for (int value = 0; value < 64; ++value)
        EXPECT_EQ(Base64::BASE64_DEALPHABET[static_cast<unsigned char>(Base64::BASE64_ALPHABET[value])], value);
    EXPECT_EQ(Base64::BASE64_DEALPHABET[static_cast<int>('=')], 61);
    int zeros = 0;
    for (int code = 0; code < 128; ++code)
        zeros += Base64::BASE64_DEALPHABET[code] == 0;
    EXPECT_EQ(zeros, 128 - 64); // 'A' and the 63 characters outside the alphabet but "="
}

struct Lines
{
    unsigned int zeroBytes;
    std::string text; // 'A' stands for six zero bits
    unsigned int bufferSize;
};

void PrintTo(const Lines& l, std::ostream* os)
{
    *os << l.zeroBytes << " bytes";
}

class Base64Lines : public ::testing::TestWithParam<Lines>
{
};

std::string line(std::size_t count)
{
    return std::string(count, 'A');
}

INSTANTIATE_TEST_SUITE_P(
    Widths, Base64Lines,
    ::testing::Values(Lines{54, line(72), 73},
                      // The padded group ends the 19th place: no break after it.
                      Lines{55, line(74) + "==", 79}, Lines{56, line(75) + "=", 79},
                      Lines{57, line(76) + "\r\n", 79}, Lines{58, line(76) + "\r\nAA==", 83},
                      Lines{114, line(76) + "\r\n" + line(76) + "\r\n", 157},
                      Lines{115, line(76) + "\r\n" + line(76) + "\r\nAA==", 161}));

TEST_P(Base64Lines, BreaksAfterEveryNineteenthFullGroup)
{
    const Lines& c = GetParam();
    EXPECT_EQ(Base64::CalculateRecquiredEncodeOutputBufferSize(c.zeroBytes), c.bufferSize);

    // EncodeBuffer owns the whole buffer: what the text leaves is zeroed.
    std::vector<char> out(c.bufferSize, '\x7f');
    const std::string data(c.zeroBytes, '\0');
    Base64::EncodeBuffer(data.data(), c.zeroBytes, out.data());
    EXPECT_EQ(std::string(out.data()), c.text);
    for (std::size_t i = c.text.size(); i < out.size(); ++i)
        EXPECT_EQ(out[i], '\0') << "at " << i;

    EXPECT_EQ(decode(c.text), data);
}

TEST(Base64, BinaryDataOfEveryLengthRoundTrips)
{
    for (std::size_t length = 0; length <= 300; ++length)
    {
        const std::string data = allBytes(length);
        const std::string text = encode(data);
        ASSERT_EQ(decode(text), data) << "length " << length;
        // What the size promises holds for the encoder's own text.
        EXPECT_GE(Base64::CalculateRecquiredDecodeOutputBufferSize(text.c_str()), length);
    }
}

TEST(Base64, DecodingPassesOverBlanksAndLineBreaks)
{
    EXPECT_EQ(decode(" Zm9v\tYm\r\nFy \r\n"), "foobar");
    EXPECT_EQ(decode("Zm9vYg==\r\n"), "foob");
    EXPECT_EQ(decode("Zm9vYmFy!Zg"), "foobar"); // an incomplete last group is ignored
}

TEST(Base64, EncodingNothingGivesTheEmptyText)
{
    char* raw = nullptr;
    EXPECT_EQ(Base64::CreateMatchingEncodingBuffer(0, &raw), 1u);
    Buffer buffer(raw);
    ASSERT_NE(buffer, nullptr);
    Base64::EncodeBuffer("", 0, buffer.get());
    EXPECT_STREQ(buffer.get(), "");
}

class Base64ShortTexts : public ::testing::TestWithParam<std::string>
{
};

// A text shorter than a group has nothing to decode; its size must not
// wrap around below zero when it ends in "=".
INSTANTIATE_TEST_SUITE_P(Mended, Base64ShortTexts, ::testing::Values("", "=", "==", "A=", "Zg=", "a==", "Zm9"));

TEST_P(Base64ShortTexts, NeedNoBufferAndDecodeToNothing)
{
    EXPECT_EQ(Base64::CalculateRecquiredDecodeOutputBufferSize(GetParam().c_str()), 0u);
    char* raw = nullptr;
    EXPECT_EQ(Base64::CreateMatchingDecodingBuffer(GetParam().c_str(), &raw), 0u);
    Buffer buffer(raw);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(Base64::DecodeBuffer(GetParam().c_str(), buffer.get()), 0u);
}

class Base64PaddingOutOfPlace : public ::testing::TestWithParam<std::string>
{
};

// Texts no encoder makes whose final "=" do not close the last decoded
// group: that group still gives three bytes, which the size must cover.
INSTANTIATE_TEST_SUITE_P(Mended, Base64PaddingOutOfPlace,
                         ::testing::Values("AAAAAAAA==", "AAAAAAAA=", "AAAAAAA\n==", "AAAA\r\nAAAA\r\n==",
                                           "AA==AAAAA="));

TEST_P(Base64PaddingOutOfPlace, SizeCoversWhatDecodingWrites)
{
    const std::string& text = GetParam();
    std::vector<char> roomy(3 * text.size() + 3);
    const unsigned int written = Base64::DecodeBuffer(text.c_str(), roomy.data());
    EXPECT_LE(written, Base64::CalculateRecquiredDecodeOutputBufferSize(text.c_str()));
    decode(text); // under AddressSanitizer, into a buffer of exactly that size
}

// Bytes of 0x80 and above lie outside the 128-entry table; they are passed
// over like any other character outside the alphabet.
TEST(Base64, BytesAbove127AreSkippedNotLookedUp)
{
    EXPECT_EQ(decode("\x80Zm\xff" "9v\xc3\xa9YmFy\xfe"), "foobar");

    char out[3] = {'?', '?', '?'};
    EXPECT_EQ(Base64::DecodeByteQuartet("\xff\x80\xc0\xfe", out), 3u);
    EXPECT_EQ(std::string(out, 3), std::string(3, '\0'));

    std::string high;
    for (int code = 128; code < 256; ++code)
        high += static_cast<char>(code);
    EXPECT_EQ(decode(high + "Zm9v" + high + "YmFy" + high), "foobar");
}

// A count whose encoding would not fit in an unsigned int must not wrap
// to a small buffer.
TEST(Base64, EncodeSizeThatWouldOverflowIsRefused)
{
    EXPECT_EQ(Base64::CalculateRecquiredEncodeOutputBufferSize(3000000000u), 4105263157u);
    EXPECT_EQ(Base64::CalculateRecquiredEncodeOutputBufferSize(UINT_MAX), 0u);

    char* raw = reinterpret_cast<char*>(1);
    EXPECT_EQ(Base64::CreateMatchingEncodingBuffer(UINT_MAX, &raw), 0u);
    EXPECT_EQ(raw, nullptr);

    char untouched = 'x';
    Base64::EncodeBuffer("", UINT_MAX, &untouched); // reads and writes nothing
    EXPECT_EQ(untouched, 'x');
}
