#pragma once

#include "common/framework/HTTP/HTTPInterface.h"
#include "common/framework/MVC/proxy/Proxy.h"

#include <string>

class StashwellDTO;
class UserCredentialsDTO;

// The worker thread's session with the central login service and the
// chosen server. Each request ends in exactly one result notification.
class SessionProxy : public Proxy
{
public:
    static const std::string name;

    SessionProxy();

    std::string getName() override;
    void onRegister() override;

    void GetAuthentication(const UserCredentialsDTO& userCredentials);
    void SetStashwell(const StashwellDTO& stashwell);

protected:
    HTTPInterface m_http;
    std::string m_cpeURL;
};
