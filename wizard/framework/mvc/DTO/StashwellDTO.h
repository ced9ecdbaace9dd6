#pragma once

#include <string>

// The backup state a login reads, the setting the user asks for, and the
// server's answer to it.
class StashwellDTO
{
public:
    StashwellDTO() = default;
    StashwellDTO(const StashwellDTO&) = default;
    StashwellDTO& operator=(const StashwellDTO&) = default;
    virtual ~StashwellDTO() = default;

    // A heap copy owned by the caller.
    StashwellDTO* clone() const;

    // The body of the backup-setting request; userIsAdmin is not sent.
    std::string generateXML() const;

    bool userIsAdmin = false;
    bool stashwellEnabled = false;
    std::string password;
};
