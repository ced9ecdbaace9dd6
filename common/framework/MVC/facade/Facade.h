#pragma once

#include "common/framework/MVC/facade/IFacade.h"

#include <map>
#include <mutex>
#include <string>

class IObserver;

// The hub of one thread's participants, registered process-wide under its
// key. A facade owns the proxies, mediators and commands registered with it
// and the observers it creates. Everything but the registry belongs to the
// facade's own thread; the registry is guarded by one process-wide mutex.
class Facade : public IFacade
{
public:
    ~Facade() override;

    // The facade registered under key, or null.
    static IFacade* getInstance(const std::string& key) noexcept;

    // Delivers a temporary notification, deleted afterwards (also on throw).
    void sendNotification(const std::string& notificationName, const void* param1, const void* param2);

    // Adds an observer after those already under the name; the facade owns it.
    void registerObserver(const std::string& notificationName, IObserver* observer);

    void notifyObservers(INotification* notification) override;
    void registerCommand(const std::string& notificationName, ICommand* command) override;
    void registerMediator(IMediator* mediator) override;
    void registerProxy(IProxy* proxy) override;
    void removeCommand(const std::string& name) override;
    void removeMediator(const std::string& name) override;
    void removeProxy(const std::string& name) override;
    IMediator* retrieveMediator(const std::string& name) override;
    IProxy* retrieveProxy(const std::string& name) override;
    void Initialize() override;
    void Cleanup() override;

protected:
    // Registers the new facade under strKey, replacing any facade there.
    explicit Facade(const std::string& strKey);

    std::string m_strKey;
    std::map<std::string, IProxy*> proxyMap;
    std::multimap<std::string, IObserver*> observerMap;
    std::map<std::string, IMediator*> mediatorMap;
    std::map<std::string, ICommand*> commandMap;

    static std::map<std::string, IFacade*> g_mapFacades;

private:
    // Takes out and deletes every observer that delivers to target.
    template <class Target>
    void removeObserversOf(Target* target);

    static std::mutex& registryMutex();
};
