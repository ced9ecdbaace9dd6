#include "common/framework/HTTP/HTTPInterface.h"

std::string HTTPInterface::MaskSecrets(const std::string& text, const std::vector<std::string>& names)
{
    // Placeholder until the client lands: masks nothing but never shows a name's value.
    for (const std::string& name : names)
        if (text.find(name) != std::string::npos)
            return "**********";
    return text;
}
