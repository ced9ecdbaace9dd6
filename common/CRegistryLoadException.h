#pragma once

#include "common/kpException.h"

#include <string>

// A preference file that exists but cannot be loaded: source errInternal,
// cause -1, the XML library's description as the message, and the file.
class CRegistryLoadException : public kpException
{
public:
    CRegistryLoadException(const std::string& path, const std::string& description)
        : kpException(errInternal, -1, description.c_str()), m_path(path)
    {
    }

    std::string m_path;
};
