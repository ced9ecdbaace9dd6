/*
 * Routes notifications by name to observers that forward to a mediator's handleNotification or a
 * command's execute, and deletes the proxies, mediators and commands it holds on removal or
 * cleanup. Registration binds each participant to this facade's key, which the constructor has
 * already put in the registry. Removal erases the map entry, then every observer delivering to the
 * target, then the target.
 */
#include "common/framework/MVC/facade/Facade.h"

#include "common/framework/MVC/command/ICommand.h"
#include "common/framework/MVC/mediator/IMediator.h"
#include "common/framework/MVC/notification/CommandObserver.h"
#include "common/framework/MVC/notification/Notification.h"
#include "common/framework/MVC/notification/Observer.h"
#include "common/framework/MVC/proxy/IProxy.h"

#include <memory>
#include <set>
#include <vector>

// Key to facade; read and changed only under registryMutex.
std::map<std::string, IFacade*> Facade::g_mapFacades;

std::mutex& Facade::registryMutex()
{
    // Built on first use, so it exists whenever any facade is constructed or destroyed.
    static std::mutex mutex;
    return mutex;
}

namespace
{
// Observers compare by target: one registered by hand through
// registerObserver goes with its participant just as the facade's own do.
IMediator* targetOf(const IObserver* observer, IMediator*)
{
    // The unused second parameter picks the overload from the target's type; an observer of the
    // other kind yields null and so matches no real target.
    const auto* typed = dynamic_cast<const Observer*>(observer);
    return typed != nullptr ? typed->getMediator() : nullptr;
}

ICommand* targetOf(const IObserver* observer, ICommand*)
{
    const auto* typed = dynamic_cast<const CommandObserver*>(observer);
    return typed != nullptr ? typed->getCommand() : nullptr;
}
}

Facade::Facade(const std::string& strKey) : m_strKey(strKey)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    // A later facade under the same key replaces this entry; Cleanup then leaves that one in
    // place.
    g_mapFacades[m_strKey] = this;
}

Facade::~Facade()
{
    // Qualified so this class's cleanup runs; after an explicit Cleanup it finds empty maps and
    // does nothing more.
    Facade::Cleanup();
}

IFacade* Facade::getInstance(const std::string& key) noexcept
{
    std::lock_guard<std::mutex> lock(registryMutex());
    const auto found = g_mapFacades.find(key);
    return found != g_mapFacades.end() ? found->second : nullptr;
}

void Facade::sendNotification(const std::string& notificationName, const void* param1, const void* param2)
{
    std::unique_ptr<Notification> notification(new Notification(notificationName, param1, param2));
    notifyObservers(notification.get());
}

void Facade::registerObserver(const std::string& notificationName, IObserver* observer)
{
    // A multimap keeps equal keys in insertion order.
    observerMap.emplace(notificationName, observer);
}

void Facade::notifyObservers(INotification* notification)
{
    const std::string name = notification->getName();
    // A private copy: observers added during this delivery wait for the next one.
    std::vector<IObserver*> observers;
    const auto range = observerMap.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
        observers.push_back(it->second);
    for (IObserver* observer : observers)
        observer->notifyObserver(notification);
}

void Facade::registerCommand(const std::string& notificationName, ICommand* command)
{
    // Only the first command under a name gets a CommandObserver; repeating the name adds no
    // second observer.
    if (commandMap.find(notificationName) == commandMap.end())
        registerObserver(notificationName, new CommandObserver(command));
    // Binds the command's notifier to this facade through the registry; a notifier already bound
    // keeps its facade.
    command->initialize(getKey());
    commandMap[notificationName] = command;
}

void Facade::registerMediator(IMediator* mediator)
{
    const std::string& name = mediator->getName();
    // A second mediator with a taken name is ignored entirely: not initialized, stored or
    // observed.
    if (mediatorMap.find(name) != mediatorMap.end())
        return;
    mediator->initialize(getKey());
    mediatorMap[name] = mediator;

    const StringVector interests = mediator->listNotificationInterests();
    if (interests.empty())
        return;
    // One observer shared by every interest; removeObserversOf and Cleanup gather it into a set so
    // it is deleted once.
    IObserver* observer = new Observer(mediator);
    for (const std::string& interest : interests)
        registerObserver(interest, observer);
}

void Facade::registerProxy(IProxy* proxy)
{
    // A proxy under a taken name replaces the map entry; onRegister runs after storing, so the
    // proxy can already be retrieved there.
    proxyMap[proxy->getName()] = proxy;
    proxy->onRegister();
}

template <class Target>
void Facade::removeObserversOf(Target* target)
{
    // A set, so an observer standing under several names is deleted once.
    std::set<IObserver*> doomed;
    for (auto it = observerMap.begin(); it != observerMap.end();)
    {
        if (targetOf(it->second, target) == target)
        {
            doomed.insert(it->second);
            it = observerMap.erase(it);
        }
        else
        {
            ++it;
        }
    }
    for (IObserver* observer : doomed)
        delete observer;
}

void Facade::removeCommand(const std::string& name)
{
    const auto found = commandMap.find(name);
    if (found == commandMap.end())
        return;
    ICommand* command = found->second;
    // Erased first so no lookup finds the command while its observers and the command itself are
    // deleted.
    commandMap.erase(found);
    removeObserversOf(command);
    delete command;
}

void Facade::removeMediator(const std::string& name)
{
    const auto found = mediatorMap.find(name);
    if (found == mediatorMap.end())
        return;
    IMediator* mediator = found->second;
    mediatorMap.erase(found);
    removeObserversOf(mediator);
    delete mediator;
}

void Facade::removeProxy(const std::string& name)
{
    const auto found = proxyMap.find(name);
    if (found == proxyMap.end())
        return;
    IProxy* proxy = found->second;
    proxyMap.erase(found);
    delete proxy;
}

IMediator* Facade::retrieveMediator(const std::string& name)
{
    const auto found = mediatorMap.find(name);
    return found != mediatorMap.end() ? found->second : nullptr;
}

IProxy* Facade::retrieveProxy(const std::string& name)
{
    const auto found = proxyMap.find(name);
    return found != proxyMap.end() ? found->second : nullptr;
}

void Facade::Initialize()
{
}

namespace
{
template <class Map>
void deleteAll(Map& map)
{
    for (auto& entry : map)
        delete entry.second;
    map.clear();
}
}

void Facade::Cleanup()
{
    deleteAll(proxyMap);
    deleteAll(mediatorMap);
    deleteAll(commandMap);

    // A mediator's one observer stands under several names: delete it once.
    std::set<IObserver*> observers;
    for (const auto& entry : observerMap)
        observers.insert(entry.second);
    observerMap.clear();
    for (IObserver* observer : observers)
        delete observer;

    std::lock_guard<std::mutex> lock(registryMutex());
    const auto found = g_mapFacades.find(m_strKey);
    // Only this facade's own entry is dropped; one that replaced it under the same key stays
    // registered.
    if (found != g_mapFacades.end() && found->second == this)
        g_mapFacades.erase(found);
}
