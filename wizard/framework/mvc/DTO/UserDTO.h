/*
 * Holds the name of one remembered user as a plain copyable value.
 */
#pragma once

#include <string>

// One remembered user.
class UserDTO
{
public:
    UserDTO() = default;
    UserDTO(const UserDTO&) = default;
    UserDTO& operator=(const UserDTO&) = default;
    virtual ~UserDTO() = default;

    std::string username;
};
