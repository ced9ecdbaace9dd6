/*
 * Sets up the worker thread's facade under a key of its own, so Facade::getInstance can find it
 * apart from the user-interface facade. Initialize runs the base setup before it registers
 * StartupWorkerCommand.
 */
#include "wizard/framework/mvc/facade/WorkerThreadFacade.h"

#include "wizard/framework/mvc/command/StartupWorkerCommand.h"

const std::string WorkerThreadFacade::key = "WorkerThreadFacade";
const std::string WorkerThreadFacade::RegistrationComplete = "RegistrationComplete";

WorkerThreadFacade::WorkerThreadFacade() : Facade(key)
{
}

void WorkerThreadFacade::Initialize()
{
    Facade::Initialize();
    registerCommand(StartupWorkerCommand::name, new StartupWorkerCommand());
}

const std::string& WorkerThreadFacade::getKey() const
{
    return key;
}
