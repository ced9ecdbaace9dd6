#pragma once

#include <functional>

// The system version in the form of the start-up check: one hexadecimal
// digit per version part, 0x1058 for 10.5.8. On Linux every system the
// program builds on provides what it needs, so the answer is the lowest
// version the check accepts, 0x1050.
long GetSystemVersion();

// Tests replace the query; an empty function restores the real one.
void SetSystemVersionQuery(std::function<long()> query);
