#pragma once

#include <tinyxml.h>

#include <cstddef>
#include <string>

// Reads and checks a preference file into a document. Only a regular file
// that the XML library parses within a bounded time and stack is parsed, and
// only a tree at most kMaxNesting elements deep is kept; anything else (a
// folder, a pipe that would block, a device, a file too large, too deep or
// not well-formed) is refused with a description in the library's style.
//
// The bounds hold for any content, without reading the file as the library
// would: the library makes every node other than text at a '<' of its own
// and reads every attribute through a '=' of its own, so counting those two
// bytes bounds the number of nodes, the nesting and the attributes of any
// element before a byte is parsed. The parse runs on a thread whose stack
// holds the deepest nesting that kMaxTags allows.
class CRegistryFileLoader
{
public:
    // Elements nest at most this deep in a file that loads.
    static constexpr int kMaxNesting = 256;
    // A file that loads holds at most this many bytes, '<' and '='. For
    // each node the library walks up through all the nodes above it, and for
    // each attribute through the element's attributes before it: both costs
    // grow with the square of these counts. At these bounds the worst file
    // loads in about a tenth of a second (bench/run-startup); a preference
    // file of the registry holds a few dozen of each.
    static constexpr std::size_t kMaxFileSize = 1024 * 1024;
    static constexpr std::size_t kMaxTags = 2048;
    static constexpr std::size_t kMaxEquals = 2048;

    // Loads path into doc; false with the description in error when the
    // file cannot be loaded, and doc is left empty then.
    static bool Load(TiXmlDocument& doc, const std::string& path, std::string& error);

    // Parses text as Load parses a file's content: a file holding text loads
    // as doc does, and one that Parse refuses does not load.
    static bool Parse(TiXmlDocument& doc, const std::string& text, std::string& error);
};
