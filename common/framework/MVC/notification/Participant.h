#pragma once

#include "common/framework/MVC/notification/Notifier.h"

#include <string>

class IFacade;

// The common base of commands, mediators and proxies: a notifier of their
// own, to which sending and binding are forwarded. Role is the interface.
template <class Role>
class Participant : public Role
{
public:
    void sendNotification(const std::string& notificationName, const void* param1,
                          const void* param2) const override
    {
        m_Notifier.sendNotification(notificationName, param1, param2);
    }

    void initialize(const std::string& key) noexcept override { m_Notifier.initialize(key); }

    // The facade the notifier is bound to, or null while unbound.
    IFacade* getFacade() const { return m_Notifier.getFacade(); }

private:
    Notifier m_Notifier;
};
