#pragma once

#include "common/framework/MVC/facade/Facade.h"

#include <string>

// The user-interface thread's facade; lives until the process ends.
class ApplicationFacade : public Facade
{
public:
    static const std::string key;
    static const std::string RegistrationComplete;

    ApplicationFacade();

    // Registers StartupCommand under "startup".
    void Initialize() override;

protected:
    const std::string& getKey() const override;
};
