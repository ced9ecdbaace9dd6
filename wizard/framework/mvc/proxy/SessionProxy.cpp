#include "wizard/framework/mvc/proxy/SessionProxy.h"

#include "wizard/framework/mvc/DTO/StashwellDTO.h"
#include "wizard/framework/mvc/DTO/UserCredentialsDTO.h"

const std::string SessionProxy::name = "SessionProxy";

SessionProxy::SessionProxy() = default;

std::string SessionProxy::getName()
{
    return name;
}

void SessionProxy::onRegister()
{
}

// The exchanges with the two peers land with the HTTP client; until then
// every request ends in its failure.
void SessionProxy::GetAuthentication(const UserCredentialsDTO&)
{
    sendNotification("AuthenticationFailure", nullptr, nullptr);
}

void SessionProxy::SetStashwell(const StashwellDTO&)
{
    sendNotification("StashwellFailure", nullptr, nullptr);
}
