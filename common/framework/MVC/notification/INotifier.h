/*
 * Interface of anything that sends notifications once bound to a facade by key.
 */
#pragma once

#include <string>

class INotifier
{
public:
    virtual ~INotifier() = default;
    virtual void sendNotification(const std::string& notificationName, const void* param1,
                                  const void* param2) const = 0;
    virtual void initialize(const std::string& key) noexcept = 0;
};
