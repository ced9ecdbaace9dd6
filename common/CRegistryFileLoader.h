#pragma once

#include <tinyxml.h>

#include <string>

// Reads and checks a preference file into a document. Only a regular file of
// sensible size and nesting is parsed; anything else (a folder, a pipe that
// would block, a device, a file too large or too deep for the XML library)
// is refused with a description in the library's style.
class CRegistryFileLoader
{
public:
    // Elements nest at most this deep in a file that loads.
    static const int kMaxNesting = 256;

    // Loads path into doc (cleared first); false with the description in
    // error when the file cannot be loaded.
    static bool Load(TiXmlDocument& doc, const std::string& path, std::string& error);
};
