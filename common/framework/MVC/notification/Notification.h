#pragma once

#include "common/framework/MVC/notification/INotification.h"

class Notification : public INotification
{
public:
    Notification(const std::string& name, const void* param1, const void* param2);

    std::string getName() const override;
    // A new heap notification with the same name and the same two pointers.
    INotification* clone() const override;
    const void* getParam1() const override;
    const void* getParam2() const override;

protected:
    Notification();

    std::string name;
    const void* param1;
    const void* param2;
};
