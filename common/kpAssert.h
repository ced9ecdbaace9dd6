#pragma once

// Programming errors stop the process with one line on standard error:
// "<file>:<line>: failed assertion `<expression>'". Active in every build.

[[noreturn]] void kpAssertionFailed(const char* file, unsigned line, const char* expression) noexcept;

#ifndef KP_SOURCE_ROOT_LENGTH
#define KP_SOURCE_ROOT_LENGTH 0
#endif

// __FILE__ is absolute in our builds; show it relative to the source tree.
#define KP_ASSERT(expr)                                                                     \
    ((expr) ? static_cast<void>(0)                                                         \
            : kpAssertionFailed(sizeof(__FILE__) > KP_SOURCE_ROOT_LENGTH + 1               \
                                    ? &__FILE__[KP_SOURCE_ROOT_LENGTH]                     \
                                    : __FILE__,                                            \
                                __LINE__, #expr))
