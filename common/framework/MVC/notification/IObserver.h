/*
 * Interface of the objects a facade calls for each notification.
 */
#pragma once

class INotification;

class IObserver
{
public:
    virtual ~IObserver() = default;
    virtual void notifyObserver(INotification* notification) = 0;
};
