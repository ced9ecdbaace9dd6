/*
 * Interface of proxies: named participants told when a facade stores them.
 */
#pragma once

#include "common/framework/MVC/notification/INotifier.h"

#include <string>

class IProxy : public INotifier
{
public:
    virtual std::string getName() = 0;
    virtual void onRegister() = 0;
};
