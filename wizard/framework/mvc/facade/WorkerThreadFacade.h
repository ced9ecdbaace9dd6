#pragma once

#include "common/framework/MVC/facade/Facade.h"

#include <string>

// The worker thread's facade; built by the worker and used only there.
class WorkerThreadFacade : public Facade
{
public:
    static const std::string key;
    static const std::string RegistrationComplete;

    WorkerThreadFacade();

    // Registers StartupWorkerCommand under "startupworker".
    void Initialize() override;

protected:
    const std::string& getKey() const override;
};
