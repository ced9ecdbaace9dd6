#pragma once

#include "common/framework/MVC/proxy/IProxy.h"
#include "common/framework/MVC/notification/Participant.h"

// The base of every proxy: binding and sending go through its own notifier.
class Proxy : public Participant<IProxy>
{
};
