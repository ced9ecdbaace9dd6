#pragma once

#include "common/framework/MVC/notification/IObserver.h"

class ICommand;

// Delivers notifications to a command's execute; does not own it.
class CommandObserver : public IObserver
{
public:
    explicit CommandObserver(ICommand* command);
    void notifyObserver(INotification* notification) override;
    // The command it delivers to, so its facade can take it out with it.
    ICommand* getCommand() const { return command; }

protected:
    ICommand* command;
};
