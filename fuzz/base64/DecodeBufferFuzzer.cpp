// Decodes any text into the buffer that the library itself sizes for it,
// and checks that any bytes come back from their own encoding.
#include "common/Base64.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace
{
struct FreeBuffer
{
    void operator()(char* buffer) const noexcept { std::free(buffer); }
};
using Buffer = std::unique_ptr<char, FreeBuffer>;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);

    // As text: the decoding buffer is exactly as large as the size says, so
    // AddressSanitizer sees any write past it.
    char* raw = nullptr;
    const unsigned int capacity = Base64::CreateMatchingDecodingBuffer(input.c_str(), &raw);
    Buffer decoded(raw);
    if (!decoded)
        return 0;
    if (Base64::DecodeBuffer(input.c_str(), decoded.get()) > capacity)
        std::abort();

    // As bytes: the round trip gives them back.
    const unsigned int length = static_cast<unsigned int>(size);
    raw = nullptr;
    if (Base64::CreateMatchingEncodingBuffer(length, &raw) == 0)
        return 0;
    Buffer text(raw);
    Base64::EncodeBuffer(input.data(), length, text.get());
    raw = nullptr;
    Base64::CreateMatchingDecodingBuffer(text.get(), &raw);
    Buffer back(raw);
    if (!back)
        return 0;
    const unsigned int written = Base64::DecodeBuffer(text.get(), back.get());
    if (written != length || std::memcmp(back.get(), input.data(), length) != 0)
        std::abort();
    return 0;
}
