// Masks a fuzzer-chosen text whole and in fuzzer-chosen pieces; the pieces
// must give the whole's masking, and no value may survive it.
//
// Input: one byte n (names used: n % 4), then, for each name, a length byte
// and its bytes; then a byte k of cut points (k % 8) with two bytes each;
// the rest is the text.

#include "common/framework/HTTP/HTTPInterface.h"
#include "common/framework/HTTP/SecretMasker.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::string bytes(size_t count)
    {
        count = std::min(count, m_size - m_at);
        std::string out(reinterpret_cast<const char*>(m_data + m_at), count);
        m_at += count;
        return out;
    }
    std::string rest() { return bytes(m_size - m_at); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader input(data, size);
    std::vector<std::string> names;
    const int count = input.byte() % 4;
    for (int i = 0; i < count; ++i)
        names.push_back(input.bytes(input.byte() % 12));
    if (names.empty())
        names = {"password", "auth"};

    std::vector<size_t> cuts;
    const int cutCount = input.byte() % 8;
    for (int i = 0; i < cutCount; ++i)
    {
        const size_t high = input.byte();
        cuts.push_back(high << 8 | input.byte());
    }
    const std::string text = input.rest();
    for (size_t& cut : cuts)
        cut = text.empty() ? 0 : cut % (text.size() + 1);
    std::sort(cuts.begin(), cuts.end());

    const std::string whole = HTTPInterface::MaskSecrets(text, names);

    SecretMasker masker(names);
    std::string pieces;
    size_t from = 0;
    for (size_t cut : cuts)
    {
        pieces += masker.Feed(text.data() + from, cut - from);
        from = cut;
    }
    pieces += masker.Feed(text.data() + from, text.size() - from);
    if (pieces != whole)
        std::abort();

    // With names of letters, digits and "_", masking what is already masked
    // changes nothing: no value is left behind.
    const bool wordNames = std::all_of(names.begin(), names.end(), [](const std::string& name) {
        return std::all_of(name.begin(), name.end(),
                           [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
    });
    if (wordNames && HTTPInterface::MaskSecrets(whole, names) != whole)
        std::abort();
    return 0;
}
