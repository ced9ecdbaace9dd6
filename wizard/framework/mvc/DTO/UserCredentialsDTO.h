#pragma once

#include <string>

// The login request: the chosen server's name, the user name and password.
class UserCredentialsDTO
{
public:
    UserCredentialsDTO() = default;
    UserCredentialsDTO(const UserCredentialsDTO&) = default;
    UserCredentialsDTO& operator=(const UserCredentialsDTO&) = default;
    virtual ~UserCredentialsDTO() = default;

    // A heap copy owned by the caller.
    UserCredentialsDTO* clone() const;

    // The body of the central login request.
    std::string generateXML() const;

    std::string nestrelName;
    std::string username;
    std::string password;
};
