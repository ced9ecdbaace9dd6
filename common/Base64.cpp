/*
 * Turns bytes into Base64 text and turns such text back into bytes. The encoded text is broken
 * into lines of 76 characters ending in CRLF. Callers size or allocate the output first, using the
 * Calculate or Create functions, and free a created buffer with free. EncodeBuffer writes one
 * group of four characters for every three input bytes through EncodeByteTriple. DecodeBuffer
 * skips every character it does not count, gathers the rest four at a time and hands each group to
 * DecodeByteQuartet.
 */
#include "common/Base64.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace Base64
{
const char BASE64_ALPHABET[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// clang-format off
const char BASE64_DEALPHABET[128] = {
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 62,  0,  0,  0, 63, // '+' '/'
    52, 53, 54, 55, 56, 57, 58, 59, 60, 61,  0,  0,  0, 61,  0,  0, // '0'-'9' '='
     0,  0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, // 'A'-'O'
    15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,  0,  0,  0,  0,  0, // 'P'-'Z'
     0, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, // 'a'-'o'
    41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51,  0,  0,  0,  0,  0, // 'p'-'z'
};
// clang-format on
}

namespace
{
const unsigned int kGroupsPerLine = 19;
// 19 groups of 4 characters give 76 characters per line before the CRLF.
const unsigned int kLineLength = 4 * kGroupsPerLine;

// The text may hold any byte; only 7-bit codes have a table entry.
unsigned int valueOf(char c)
{
    const unsigned char code = static_cast<unsigned char>(c);
    // Bytes of 128 and above would index past the table, so they read as zero and are then skipped
    // as uncounted.
    return code < 128 ? static_cast<unsigned int>(Base64::BASE64_DEALPHABET[code]) : 0;
}

bool isCounted(char c)
{
    // Characters with a zero table entry are skipped. 'A' is named here so that it is still
    // counted despite its zero entry.
    return c == 'A' || valueOf(c) != 0;
}

unsigned int groupBits(const char* group, unsigned int significant)
{
    unsigned int bits = 0;
    for (unsigned int i = 0; i < 4; ++i)
        bits = (bits << 6) | (i < significant ? valueOf(group[i]) : 0);
    return bits;
}
}

unsigned int Base64::CalculateRecquiredEncodeOutputBufferSize(unsigned int p_InputByteCount)
{
    // In 64 bits, so that a count near the type's limit cannot wrap to a
    // small buffer that EncodeBuffer would then overrun.
    const std::uint64_t n = p_InputByteCount;
    std::uint64_t characters = 4 * (n / 3);
    if (n % 3 != 0)
        characters += 4;
    // Each full line of 76 characters adds 2 for CRLF, and 1 more is for the terminating zero. For
    // example, 57 bytes give 76 characters, so 76 + 2 + 1 = 79, and 5 bytes give 8 characters plus
    // 1, so 9.
    const std::uint64_t size = characters + 2 * (characters / kLineLength) + 1;
    // Zero means the size does not fit in the return type. A real size is never zero, so callers
    // can test for it.
    return size <= UINT_MAX ? static_cast<unsigned int>(size) : 0;
}

unsigned int Base64::CalculateRecquiredDecodeOutputBufferSize(const char* p_pInputBufferString)
{
    const std::size_t length = std::strlen(p_pInputBufferString);
    // The length includes CRLF and skipped characters, so this can exceed what DecodeBuffer writes
    // but never falls short.
    const unsigned int full = static_cast<unsigned int>(3 * (length / 4));

    unsigned int padding = 0;
    if (length >= 2 && p_pInputBufferString[length - 2] == '=' && p_pInputBufferString[length - 1] == '=')
        padding = 2;
    else if (length >= 1 && p_pInputBufferString[length - 1] == '=')
        padding = 1;
    if (padding == 0)
        return full;

    // The final "=" shortens the output only when they close the last group
    // that DecodeBuffer decodes. Otherwise (a text shorter than four, or one
    // whose counted characters leave an incomplete group) that group may
    // well give three bytes, and taking the padding off would fall short.
    std::size_t counted = 0;
    for (const char* p = p_pInputBufferString; *p != '\0'; ++p)
        if (isCounted(*p))
            ++counted;
    if (counted % 4 != 0)
        return full;
    return full - padding;
}

unsigned int Base64::CreateMatchingEncodingBuffer(unsigned int p_InputByteCount, char** p_ppEncodingBuffer)
{
    const unsigned int size = CalculateRecquiredEncodeOutputBufferSize(p_InputByteCount);
    *p_ppEncodingBuffer = nullptr;
    // If the size overflows, the buffer pointer is left null and 0 is returned.
    if (size == 0)
        return 0;
    char* buffer = static_cast<char*>(std::malloc(size));
    if (buffer == nullptr)
        return 0;
    // Zeroing the buffer leaves the encoded text terminated, because the encoder writes no
    // terminator of its own.
    std::memset(buffer, 0, size);
    *p_ppEncodingBuffer = buffer;
    return size;
}

unsigned int Base64::CreateMatchingDecodingBuffer(const char* p_pInputBufferString, char** p_ppDecodingBuffer)
{
    const unsigned int size = CalculateRecquiredDecodeOutputBufferSize(p_pInputBufferString);
    // One byte at least, so that an empty result is still a buffer to free.
    char* buffer = static_cast<char*>(std::malloc(size != 0 ? size : 1));
    *p_ppDecodingBuffer = buffer;
    if (buffer == nullptr)
        return 0;
    std::memset(buffer, 0, size != 0 ? size : 1);
    // A result of 0 is ambiguous: it may be an empty result or a failed allocation. The buffer
    // pointer, null or not, tells them apart.
    return size;
}

void Base64::EncodeByteTriple(const char* p_pInputBuffer, unsigned int InputCharacters, char* p_pOutputBuffer)
{
    // A count of zero writes nothing, which is what EncodeBuffer relies on when the input length
    // is a multiple of three.
    if (InputCharacters < 1 || InputCharacters > 3)
        return;
    unsigned int bits = 0;
    for (unsigned int i = 0; i < 3; ++i)
        bits = (bits << 8) | (i < InputCharacters ? static_cast<unsigned char>(p_pInputBuffer[i]) : 0u);
    for (unsigned int i = 0; i < 4; ++i)
    {
        // n input bytes fill n + 1 characters; "=" fills the rest.
        p_pOutputBuffer[i] = i <= InputCharacters ? BASE64_ALPHABET[(bits >> (18 - 6 * i)) & 0x3F] : '=';
    }
}

void Base64::EncodeBuffer(const char* p_pInputBuffer, unsigned int p_InputBufferLength,
                          char* p_pOutputBufferString)
{
    const unsigned int size = CalculateRecquiredEncodeOutputBufferSize(p_InputBufferLength);
    if (size == 0)
        return;
    // Zeroing the whole computed size leaves the output terminated after the last group.
    std::memset(p_pOutputBufferString, 0, size);

    char* out = p_pOutputBufferString;
    unsigned int groups = 0;
    unsigned int done = 0;
    for (; p_InputBufferLength - done >= 3; done += 3)
    {
        EncodeByteTriple(p_pInputBuffer + done, 3, out);
        out += 4;
        // A CRLF follows every 19th full group. For 57 bytes that means after the last group too,
        // which the size formula counts.
        if (++groups % kGroupsPerLine == 0)
        {
            *out++ = '\r';
            *out++ = '\n';
        }
    }
    // Handles the 0 to 2 leftover bytes. For one byte it writes two characters and "==".
    EncodeByteTriple(p_pInputBuffer + done, p_InputBufferLength - done, out);
}

unsigned int Base64::DecodeByteQuartet(const char* p_pInputBuffer, char* p_pOutputBuffer)
{
    unsigned int count = 3;
    if (p_pInputBuffer[3] == '=')
        count = p_pInputBuffer[2] == '=' ? 1 : 2;
    const unsigned int bits = groupBits(p_pInputBuffer, count + 1);
    for (unsigned int i = 0; i < count; ++i)
        p_pOutputBuffer[i] = static_cast<char>((bits >> (16 - 8 * i)) & 0xFF);
    return count;
}

unsigned int Base64::DecodeBuffer(const char* p_pInputBufferString, char* p_pOutputBuffer)
{
    unsigned int written = 0;
    char group[4];
    unsigned int collected = 0;
    for (const char* p = p_pInputBufferString; *p != '\0'; ++p)
    {
        if (!isCounted(*p))
            continue;
        group[collected++] = *p;
        if (collected == 4)
        {
            written += DecodeByteQuartet(group, p_pOutputBuffer + written);
            collected = 0;
        }
    }
    // A final incomplete group is dropped. No terminator is written, so the returned count is the
    // only length.
    return written;
}
