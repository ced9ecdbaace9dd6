/*
 * Interface of something called with two untyped parameters, answering an int.
 */
#pragma once

class ICallback
{
public:
    virtual ~ICallback() = default;
    virtual int operator()(const void* p1, const void* p2) const = 0;
    virtual int callback(const void* p1, const void* p2) const = 0;
};
