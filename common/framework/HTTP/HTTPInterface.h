#pragma once

#include <string>
#include <vector>

// An HTTPS client with its own libcurl handle and in-memory cookies.
class HTTPInterface
{
public:
    // The text with the value of every name of names replaced by "**********".
    static std::string MaskSecrets(const std::string& text, const std::vector<std::string>& names);
};
