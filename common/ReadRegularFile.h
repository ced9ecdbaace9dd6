#pragma once

#include <cstddef>
#include <string>

// Why ReadRegularFile read nothing.
enum class ReadFileResult
{
    Read,
    Failed,     // errno tells why
    NotRegular, // a folder, a pipe, a device: never opened
    TooLarge,
};

// Reads path whole into content when it is a regular file of at most
// maxBytes; a file that grows meanwhile is followed up to that bound.
// Configuration files are read this way so that nothing in their place can
// block the program or fill its memory.
ReadFileResult ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& content);
