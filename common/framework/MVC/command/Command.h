#pragma once

#include "common/framework/MVC/command/ICommand.h"
#include "common/framework/MVC/notification/Participant.h"

// The base of every command: binding and sending go through its own notifier.
class Command : public Participant<ICommand>
{
};
