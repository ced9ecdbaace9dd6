#include "common/CRegistryFileLoader.h"

#include "common/ReadRegularFile.h"

#include <cerrno>
#include <cstring>

namespace
{
// A preference file is a few kilobytes; anything far larger is not one, and
// the XML library would read it whole into memory.
const std::size_t kMaxFileSize = 16 * 1024 * 1024;

// Zero bytes after the text handed to the XML library: it steps over a
// multi-byte character (up to four bytes) without looking for the end.
const std::size_t kParserSlack = 8;

std::string describe(int error)
{
    return std::strerror(error);
}

bool startsWith(const std::string& text, std::size_t at, const char* prefix)
{
    return text.compare(at, std::strlen(prefix), prefix) == 0;
}

// The position just past the first terminator at or after from (the end of
// the text when there is none).
std::size_t pastNext(const std::string& text, std::size_t from, const char* terminator)
{
    const std::size_t found = text.find(terminator, from);
    return found == std::string::npos ? text.size() : found + std::strlen(terminator);
}

bool isNameStart(char c)
{
    // As the XML library reads names: a letter, '_' or any byte of a
    // multi-byte character.
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The end of the element tag starting at from ('<' and its name), past its
// '>', and whether it closes itself ("/>"). Quoted attribute values may hold
// '>' and '<'; a quote that does not start a value starts nothing.
std::size_t pastTag(const std::string& text, std::size_t from, bool& selfClosing)
{
    bool afterEquals = false;
    for (std::size_t i = from + 1; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '>')
        {
            selfClosing = text[i - 1] == '/';
            return i + 1;
        }
        if ((c == '"' || c == '\'') && afterEquals)
        {
            const std::size_t close = text.find(c, i + 1);
            if (close == std::string::npos)
                break;
            i = close;
            afterEquals = false;
        }
        else if (c == '=')
            afterEquals = true;
        else if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            afterEquals = false;
    }
    selfClosing = false;
    return text.size();
}

// Finds where the text's elements nest deeper than kMaxNesting, without
// parsing it: open and end tags are counted, comments, CDATA sections,
// declarations and processing instructions skipped as the XML library
// skips them. Answers the position of the first tag too deep, or npos.
std::size_t tooDeepAt(const std::string& text)
{
    int depth = 0;
    std::size_t i = text.find('<');
    while (i != std::string::npos && i < text.size())
    {
        std::size_t next;
        if (startsWith(text, i, "<!--"))
            next = pastNext(text, i + 4, "-->");
        else if (startsWith(text, i, "<![CDATA["))
            next = pastNext(text, i + 9, "]]>");
        else if (startsWith(text, i, "</"))
        {
            --depth;
            next = pastNext(text, i, ">");
        }
        else if (i + 1 < text.size() && isNameStart(text[i + 1]))
        {
            bool selfClosing = false;
            next = pastTag(text, i, selfClosing);
            if (!selfClosing && ++depth > CRegistryFileLoader::kMaxNesting)
                return i;
        }
        else
            next = pastNext(text, i, ">");
        i = text.find('<', next);
    }
    return std::string::npos;
}

// The text up to its first zero byte with "\r\n" and a lone '\r' made '\n',
// as the XML library's file reader hands it to its parser.
std::string withNewlineEnds(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size() && text[i] != '\0'; ++i)
    {
        if (text[i] != '\r')
            out += text[i];
        else
        {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        }
    }
    return out;
}

// "line L, column C" of a position, both from 1.
std::string lineAndColumn(const std::string& text, std::size_t position)
{
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < position && i < text.size(); ++i)
    {
        const bool newline =
            text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'));
        if (newline)
        {
            ++line;
            lineStart = i + 1;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(position - lineStart + 1);
}

} // namespace

// The file is read once and parsed from memory, so what was checked is what
// the XML library reads.
bool CRegistryFileLoader::Load(TiXmlDocument& doc, const std::string& path, std::string& error)
{
    std::string text;
    switch (ReadRegularFile(path, kMaxFileSize, text))
    {
    case ReadFileResult::Read:
        break;
    case ReadFileResult::Failed:
        error = "Failed to open file (" + describe(errno) + ")";
        return false;
    case ReadFileResult::NotRegular:
        error = "Failed to open file (not a regular file)";
        return false;
    case ReadFileResult::TooLarge:
        error = "Failed to open file (larger than 16 MiB)";
        return false;
    }

    const std::size_t tooDeep = tooDeepAt(text);
    if (tooDeep != std::string::npos)
    {
        error = "Error document nested deeper than " + std::to_string(kMaxNesting) + " levels. (" +
                lineAndColumn(text, tooDeep) + ")";
        return false;
    }

    // The bytes already read and checked, parsed from a buffer of our own
    // with zeros to spare after the text: the library's file reader leaves
    // none, and a character cut short at the end took the parser past it.
    std::string parsed = withNewlineEnds(text);
    parsed.append(kParserSlack, '\0');
    doc.Clear();
    doc.Parse(parsed.c_str());
    if (!doc.Error())
        return true;
    error = doc.ErrorDesc();
    if (doc.ErrorRow() > 0)
        error +=
            " (line " + std::to_string(doc.ErrorRow()) + ", column " + std::to_string(doc.ErrorCol()) + ")";
    return false;
}
