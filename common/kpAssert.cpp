/*
 * Reports a failed KP_ASSERT on standard error and flushes it so the line is written before abort.
 */
#include "common/kpAssert.h"

#include <cstdio>
#include <cstdlib>

void kpAssertionFailed(const char* file, unsigned line, const char* expression) noexcept
{
    std::fprintf(stderr, "%s:%u: failed assertion `%s'\n", file, line, expression);
    std::fflush(stderr);
    std::abort();
}
