/*
 * Interface of commands: a notifier whose execute runs per delivered notification.
 */
#pragma once

#include "common/framework/MVC/notification/INotifier.h"

class INotification;

class ICommand : public INotifier
{
public:
    virtual void execute(INotification* notification) = 0;
};
