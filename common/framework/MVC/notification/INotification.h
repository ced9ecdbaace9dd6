#pragma once

#include <string>

// A name and two untyped parameters that the notification does not own.
class INotification
{
public:
    virtual ~INotification() = default;
    virtual std::string getName() const = 0;
    virtual INotification* clone() const = 0;
    virtual const void* getParam1() const = 0;
    virtual const void* getParam2() const = 0;
};
