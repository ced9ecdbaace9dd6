/*
 * Sends notifications through a facade found in the registry by key; binding happens once.
 */
#include "common/framework/MVC/notification/Notifier.h"

#include "common/framework/MVC/facade/Facade.h"
#include "common/framework/MVC/notification/Notification.h"
#include "common/kpAssert.h"

#include <memory>

void Notifier::sendNotification(const std::string& notificationName, const void* param1,
                                const void* param2) const
{
    KP_ASSERT(this->facade);
    // Deleted when delivery ends, also when an observer throws.
    std::unique_ptr<Notification> notification(new Notification(notificationName, param1, param2));
    facade->notifyObservers(notification.get());
}

void Notifier::initialize(const std::string& key) noexcept
{
    // A bound notifier ignores later keys; an unknown key leaves it unbound, so a later initialize
    // can still bind it.
    if (facade == nullptr)
        facade = Facade::getInstance(key);
}
