/*
 * The interface participants and notifiers see of a facade: delivering notifications and
 * registering, removing and retrieving proxies, mediators and commands by name.
 */
#pragma once

#include <string>

class ICommand;
class IMediator;
class INotification;
class IProxy;

class IFacade
{
public:
    virtual ~IFacade() = default;
    virtual void notifyObservers(INotification* notification) = 0;
    virtual void registerCommand(const std::string& notificationName, ICommand* command) = 0;
    virtual void registerMediator(IMediator* mediator) = 0;
    virtual void registerProxy(IProxy* proxy) = 0;
    virtual void removeCommand(const std::string& name) = 0;
    virtual void removeMediator(const std::string& name) = 0;
    virtual void removeProxy(const std::string& name) = 0;
    virtual IMediator* retrieveMediator(const std::string& name) = 0;
    virtual IProxy* retrieveProxy(const std::string& name) = 0;
    virtual void Initialize() = 0;
    virtual void Cleanup() = 0;

protected:
    /* The key participants are initialized with, to find this facade in the registry. */
    virtual const std::string& getKey() const = 0;
};
