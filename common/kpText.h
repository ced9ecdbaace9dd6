#pragma once

#include <wx/string.h>

#include <cstddef>
#include <string>

// The one conversion of text that arrives as bytes of no declared encoding
// (a host name announced on the network, a settings value) into the
// program's texts: every valid UTF-8 sequence stays as it is, and every
// other byte is read as Latin-1, so nothing is lost and all of it can be
// shown. Valid UTF-8 passes unchanged, so converting twice changes nothing.
namespace kpText
{
// The bytes as valid UTF-8.
std::string Utf8FromBytes(const std::string& bytes);

// The same, at most maxCharacters characters of it: cut after a whole
// character, never inside one. Converting its result again with the same
// limit gives it back unchanged.
std::string Utf8FromBytes(const std::string& bytes, std::size_t maxCharacters);

// The bytes as a toolkit text.
wxString FromBytes(const std::string& bytes);
}
