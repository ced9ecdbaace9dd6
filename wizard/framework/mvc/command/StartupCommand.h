#pragma once

#include "common/framework/MVC/command/Command.h"

#include <string>

// Runs once on "startup": initialises libcurl, registers the participants of
// the user-interface facade and hands over to the wizard. Returns when the
// wizard has closed.
class StartupCommand : public Command
{
public:
    static const std::string name;

    void execute(INotification* notification) override;

protected:
    bool checkAbort() const;
    void onStorageAvailabilityFailure() const;
};
