/*
 * Interface of mediators: named receivers of the notifications they list.
 */
#pragma once

#include "common/framework/MVC/notification/INotifier.h"

#include <string>
#include <vector>

class INotification;

typedef std::vector<std::string> StringVector;

class IMediator : public INotifier
{
public:
    virtual const std::string& getName() const = 0;
    /* Read once by Facade::registerMediator; later changes are not seen. */
    virtual StringVector listNotificationInterests() const = 0;
    virtual void handleNotification(INotification* notification) = 0;
};
