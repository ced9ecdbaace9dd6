#pragma once

#include "common/framework/MVC/mediator/IMediator.h"
#include "common/framework/MVC/notification/Participant.h"

// The base of every mediator: binding and sending go through its own notifier.
class Mediator : public Participant<IMediator>
{
};
