#pragma once

#include "common/CRegistry.h"

// Runs tools with administrator rights. The program holds no implementation;
// the registry's Authenticate takes one from its caller.
class kpImpersonateUser
{
public:
    virtual ~kpImpersonateUser() = default;

    virtual bool Authenticate() = 0;
    virtual bool Authenticate(const char* user, const char* password) = 0;
    virtual void DeAuthenticate() = 0;
    // Runs tool with arguments (the list ends with a null entry).
    virtual CRegistry::AuthorizationType ExecuteWithPrivileges(const char* tool, char* const* arguments) = 0;

protected:
    bool m_authenticated = false;
};
