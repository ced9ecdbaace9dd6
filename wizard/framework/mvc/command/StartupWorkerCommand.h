#pragma once

#include "common/framework/MVC/command/Command.h"

#include <string>

// Runs once on the worker thread, on "startupworker" (param1: the
// user-interface event handler): registers SessionProxy and
// AuthenticationMediator with the worker facade.
class StartupWorkerCommand : public Command
{
public:
    static const std::string name;

    void execute(INotification* notification) override;

protected:
    bool checkAbort() const;
    void onStorageAvailabilityFailure() const;
};
