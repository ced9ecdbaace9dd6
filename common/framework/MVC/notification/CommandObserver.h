#pragma once

#include "common/framework/MVC/notification/IObserver.h"

class ICommand;

// Delivers notifications to a command's execute; does not own it.
class CommandObserver : public IObserver
{
public:
    explicit CommandObserver(ICommand* command);
    void notifyObserver(INotification* notification) override;

protected:
    ICommand* command;
};
