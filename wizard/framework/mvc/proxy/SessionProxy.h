#pragma once

#include "common/framework/HTTP/HTTPInterface.h"
#include "common/framework/MVC/proxy/Proxy.h"

#include <cstddef>
#include <string>

class StashwellDTO;
class UserCredentialsDTO;

// The worker thread's session with the central login service and the chosen
// Nestrel server, over one HTTP client whose cookie store carries the login
// from answer to request for the life of the proxy.
//
// Each request ends in exactly one result notification on the worker facade
// and lets no error out. Success: a new StashwellDTO (owned by the final
// receiver) and null. Failure: a copy of the QuenlorException (owned by the
// final receiver) or null for an error of another kind; for a login, param2
// is then the text of the base URL the proxy holds (its own, valid until the
// next login) or null with a null param1. Worker thread only.
class SessionProxy : public Proxy
{
public:
    static const std::string name;

    // The longest answer the session reads. Real answers are a few KB, and
    // the tree of a parsed answer takes some fifty times its text: a longer
    // one is refused as it arrives and fails its request as an answer that
    // cannot be read (HTTPInterface::IsAnswerTooLarge).
    static constexpr std::size_t MaxAnswerBytes = std::size_t{1} << 20;

    SessionProxy();

    std::string getName() override;
    void onRegister() override;

    // Central login, server login, user record and, for an administrator,
    // the backup state: "AuthenticationSuccess" or "AuthenticationFailure".
    void GetAuthentication(const UserCredentialsDTO& userCredentials);
    // The backup setting, to the server of the last login that named one:
    // "StashwellSuccess" with the state the server reports, or "StashwellFailure".
    void SetStashwell(const StashwellDTO& stashwell);

protected:
    // A session whose client gives up on a slow or dripping server after
    // this many seconds instead of the client's default.
    explicit SessionProxy(long lowSpeedTimeSeconds);

    HTTPInterface m_http;
    // The chosen server's base URL as the last usable central login answer
    // named it; kept across failures.
    std::string m_cpeURL;
};
