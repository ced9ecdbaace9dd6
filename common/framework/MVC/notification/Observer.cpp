/*
 * Forwards each notification to the mediator given at construction, which must outlive it.
 */
#include "common/framework/MVC/notification/Observer.h"

#include "common/framework/MVC/mediator/IMediator.h"

Observer::Observer(IMediator* mediator) : mediator(mediator)
{
}

void Observer::notifyObserver(INotification* notification)
{
    mediator->handleNotification(notification);
}
