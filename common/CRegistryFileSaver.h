#pragma once

#include <string>

// Saves a preference file in place: the new content is written under a
// temporary name in the file's folder and renamed over the file, so the file
// holds the old content or the new, never part of either. The new file keeps
// the old one's owner, group, mode and access list as far as the user may; a
// new file gets the mode fopen would give it. A file that the user may not
// write is never replaced, although its folder would let the rename through.
class CRegistryFileSaver
{
public:
    // Makes content the file's whole content; false with the system's
    // description in error when the file was not replaced (nothing of the
    // new content is left behind then).
    static bool Save(const std::string& path, const std::string& content, std::string& error);
};
