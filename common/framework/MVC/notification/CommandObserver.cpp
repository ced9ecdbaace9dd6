/*
 * Forwards each notification to the command given at construction, which must outlive it.
 */
#include "common/framework/MVC/notification/CommandObserver.h"

#include "common/framework/MVC/command/ICommand.h"

CommandObserver::CommandObserver(ICommand* command) : command(command)
{
}

void CommandObserver::notifyObserver(INotification* notification)
{
    command->execute(notification);
}
