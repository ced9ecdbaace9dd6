#pragma once

// The resident memory of the test process, from /proc/self/status, for
// tests that bound what a call may take at its peak:
//
//   const std::size_t idle = testmemory::startNewPeak();
//   call();
//   EXPECT_LT(testmemory::peakBytes() - idle, bound);

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <string>

namespace testmemory
{
// A field of /proc/self/status given in kB ("VmRSS", "VmHWM"), in bytes.
inline std::size_t statusBytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return static_cast<std::size_t>(std::stoull(line.substr(field.size() + 1))) * 1024;
    ADD_FAILURE() << "no " << field << " in /proc/self/status";
    return 0;
}

// The highest resident memory so far (VmHWM).
inline std::size_t peakBytes()
{
    return statusBytes("VmHWM");
}

// Lowers the peak to what is resident now, so that a peak of an earlier
// test cannot hide the next one, and answers it.
inline std::size_t startNewPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.close();
    EXPECT_TRUE(clear) << "/proc/self/clear_refs does not reset the peak";
    return statusBytes("VmRSS");
}
}
