#pragma once

#include "common/kpImpersonateUser.h"

// An administrator whose sign-in always succeeds; what running a tool with
// privileges does is each test's own.
class AcceptingAdmin : public kpImpersonateUser
{
public:
    bool Authenticate() override { return m_authenticated = true; }
    bool Authenticate(const char*, const char*) override { return m_authenticated = true; }
    void DeAuthenticate() override { m_authenticated = false; }
};
