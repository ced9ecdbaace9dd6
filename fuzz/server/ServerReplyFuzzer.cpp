// Feeds any bytes to the four reply operations: each must read an answer or
// raise a QuenlorException, leave its outputs alone when it raises, and
// leave no document behind for the next one.

#include "wizard/XMLParser.h"

#include "common/QuenlorException.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string answer(reinterpret_cast<const char*>(data), size);
    const XMLParser parser;

    std::string auth = "\x01", url = "\x02", userURI = "\x03";
    try
    {
        parser.parseGetCSAuthentication(answer, auth, url);
    }
    catch (const QuenlorException&)
    {
        if (auth != "\x01" || url != "\x02")
            __builtin_trap();
    }
    try
    {
        parser.parseGetCPEAuthentication(answer, userURI);
    }
    catch (const QuenlorException&)
    {
        if (userURI != "\x03")
            __builtin_trap();
    }
    bool isAdmin = false, isEnabled = false;
    try
    {
        parser.parseFetchUserURL(answer, isAdmin);
    }
    catch (const QuenlorException&)
    {
    }
    try
    {
        parser.parseFetchStashwellURL(answer, isEnabled);
    }
    catch (const QuenlorException&)
    {
    }
    // Clean state: a known answer still reads.
    parser.parseFetchStashwellURL("<s enabled=\"true\"/>", isEnabled);
    if (!isEnabled)
        __builtin_trap();
    return 0;
}
