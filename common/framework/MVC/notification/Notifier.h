#pragma once

#include "common/framework/MVC/notification/INotifier.h"

class IFacade;

// Sends notifications through the facade it is bound to. The first key that
// finds a facade binds it for good; the facade is never owned.
class Notifier : public INotifier
{
public:
    Notifier() = default;

    // Requires a bound notifier; an unbound one stops the process.
    void sendNotification(const std::string& notificationName, const void* param1,
                          const void* param2) const override;
    void initialize(const std::string& key) noexcept override;

    IFacade* getFacade() const { return facade; }

protected:
    IFacade* facade = nullptr;
};
