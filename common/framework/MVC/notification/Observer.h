#pragma once

#include "common/framework/MVC/notification/IObserver.h"

class IMediator;

// Delivers notifications to a mediator's handleNotification; does not own it.
class Observer : public IObserver
{
public:
    explicit Observer(IMediator* mediator);
    void notifyObserver(INotification* notification) override;
    // The mediator it delivers to, so its facade can take it out with it.
    IMediator* getMediator() const { return mediator; }

protected:
    IMediator* mediator;
};
