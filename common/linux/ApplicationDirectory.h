#pragma once

#include <string>

// The folder of the running executable, as the kernel names it, ending in
// '/', whatever its length. Empty when the kernel cannot name it (a path
// beyond the kernel's limit): callers then read no file of the installation
// rather than one of another folder. Any thread may call it.
std::string ApplicationDirectoryPath();
