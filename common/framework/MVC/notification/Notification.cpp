/*
 * Stores a name and two pointers without copying what they point to; clone copies the pointers, so
 * both share the same parameters.
 */
#include "common/framework/MVC/notification/Notification.h"

Notification::Notification() : param1(nullptr), param2(nullptr)
{
}

Notification::Notification(const std::string& name, const void* param1, const void* param2)
    : name(name), param1(param1), param2(param2)
{
}

std::string Notification::getName() const
{
    return name;
}

INotification* Notification::clone() const
{
    return new Notification(name, param1, param2);
}

const void* Notification::getParam1() const
{
    return param1;
}

const void* Notification::getParam2() const
{
    return param2;
}
