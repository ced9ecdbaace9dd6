#pragma once

#include "common/framework/MVC/proxy/Proxy.h"
#include "common/framework/callback/Callback.h"

#include <string>

class INotification;
class StashwellDTO;
class UserCredentialsDTO;

// User-interface side of the worker bridge: queues the wizard's two
// requests for the worker thread, and sends the worker's results again on
// the user-interface facade. User-interface thread only.
class NestrelProxy : public Proxy
{
public:
    static const std::string name;

    NestrelProxy();
    ~NestrelProxy() override;

    std::string getName() override;
    // Creates the event handler and starts the worker thread.
    void onRegister() override;

    // Set the request flag and queue a copy of the argument; return at once.
    void GetAuthentication(const UserCredentialsDTO& userCredentials);
    void SetStashwell(const StashwellDTO& setting);

    bool BackgroundTaskRunning() const;
    void BackgroundTaskRunning(bool running);

protected:
    void onWorkerThreadEvent(const INotification* notification);

    Callback callback;
    int callbackId;
    bool m_backgroundTaskRunning;

private:
    // Queues the request, or, with no worker running, answers it at once
    // with its failure so the wizard never waits for a result that cannot come.
    void queueRequest(const std::string& request, const std::string& failure, const void* param1);
};
