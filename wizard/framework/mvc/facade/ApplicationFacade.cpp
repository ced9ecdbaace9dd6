/*
 * Sets up the user-interface thread's facade under its own key. Initialize runs the base facade's
 * setup first, and only then registers StartupCommand, whose notification starts the application.
 */
#include "wizard/framework/mvc/facade/ApplicationFacade.h"

#include "wizard/framework/mvc/command/StartupCommand.h"

const std::string ApplicationFacade::key = "ApplicationFacade";
const std::string ApplicationFacade::RegistrationComplete = "RegistrationComplete";

ApplicationFacade::ApplicationFacade() : Facade(key)
{
}

void ApplicationFacade::Initialize()
{
    Facade::Initialize();
    registerCommand(StartupCommand::name, new StartupCommand());
}

const std::string& ApplicationFacade::getKey() const
{
    return key;
}
