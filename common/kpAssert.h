#pragma once

// Programming errors stop the process with one line on standard error:
// "<file>:<line>: failed assertion `<expression>'". Active in every build.

[[noreturn]] void kpAssertionFailed(const char* file, unsigned line, const char* expression) noexcept;

// The build maps the source tree's folder out of __FILE__.
#define KP_ASSERT(expr) ((expr) ? static_cast<void>(0) : kpAssertionFailed(__FILE__, __LINE__, #expr))
