/*
 * Runs a call that a test expects to throw a QuenlorException and hands back the exception it
 * caught, for the test to inspect.
 */
#pragma once

#include "common/QuenlorException.h"

#include <gtest/gtest.h>

#include <functional>

namespace testpeer
{
// Runs call and answers the QuenlorException it throws.
inline QuenlorException thrownBy(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const QuenlorException& error)
    {
        return error;
    }
    ADD_FAILURE() << "no QuenlorException";
    return QuenlorException(QuenlorException::InternalErrorStart, "none");
}
}
