#include "common/CRegistryFileLoader.h"

#include "common/ReadRegularFile.h"

#include <pthread.h>

#include <cerrno>
#include <cstring>
#include <exception>

namespace
{
// Zero bytes after the text handed to the XML library: it steps over a
// multi-byte character (up to four bytes) without looking for the end.
const std::size_t kParserSlack = 8;

// The parser's stack: the library's parse takes about 230 bytes a level
// (its destruction of a tree less), the same in the sanitizer builds, where
// the library is not instrumented. Eight times that, and room for the
// frames of the allocator and the sanitizers' own.
const std::size_t kStackPerLevel = 2048;
const std::size_t kStackBase = 4 * 1024 * 1024;
const std::size_t kParserStack = kStackBase + kStackPerLevel * CRegistryFileLoader::kMaxTags;

std::string describe(int error)
{
    return std::strerror(error);
}

// The text up to its first zero byte with "\r\n" and a lone '\r' made '\n',
// as the XML library's file reader hands it to its parser.
std::string withNewlineEnds(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + kParserSlack);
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

// " (line L, column C)" of a position, both from 1.
std::string lineAndColumn(const std::string& text, std::size_t position)
{
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < position && i < text.size(); ++i)
    {
        if (text[i] == '\n')
        {
            ++line;
            lineStart = i + 1;
        }
    }
    return " (line " + std::to_string(line) + ", column " + std::to_string(position - lineStart + 1) + ")";
}

// Refuses a text with more than limit bytes c, naming where the first one
// too many lies.
bool withinCount(const std::string& text, char c, std::size_t limit, std::string& error)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == c && ++count > limit)
        {
            error = "Error document holds more than " + std::to_string(limit) + " '" + c + "' characters." +
                    lineAndColumn(text, i);
            return false;
        }
    }
    return true;
}

// The first element in document order that lies deeper than kMaxNesting
// elements, or null. A walk without recursion: a tree that the parser could
// build is deeper than a stack of its own size would hold.
const TiXmlNode* firstTooDeep(const TiXmlDocument& doc)
{
    int depth = 0; // elements from the top down to node, node included
    const TiXmlNode* node = doc.FirstChild();
    while (node != nullptr)
    {
        if (node->ToElement() != nullptr && ++depth > CRegistryFileLoader::kMaxNesting)
            return node;
        if (node->FirstChild() != nullptr)
        {
            node = node->FirstChild();
            continue;
        }
        // Leave node, and every ancestor whose last child it closes.
        while (node != &doc && node->NextSibling() == nullptr)
        {
            if (node->ToElement() != nullptr)
                --depth;
            node = node->Parent();
        }
        if (node == &doc)
            return nullptr;
        if (node->ToElement() != nullptr)
            --depth;
        node = node->NextSibling();
    }
    return nullptr;
}

struct ParseJob
{
    TiXmlDocument* doc;
    const char* text;
    std::string error;
    bool loaded;
};

// The library's parse and the destruction of a refused tree, both of which
// recurse once per level.
void parseAndCheck(ParseJob& job)
{
    TiXmlDocument& doc = *job.doc;
    doc.Clear();
    doc.Parse(job.text);
    if (const TiXmlNode* deep = firstTooDeep(doc))
    {
        job.error = "Error document nested deeper than " + std::to_string(CRegistryFileLoader::kMaxNesting) +
                    " levels. (line " + std::to_string(deep->Row()) + ", column " +
                    std::to_string(deep->Column()) + ")";
    }
    else if (doc.Error())
    {
        job.error = doc.ErrorDesc();
        if (doc.ErrorRow() > 0)
            job.error += " (line " + std::to_string(doc.ErrorRow()) + ", column " +
                         std::to_string(doc.ErrorCol()) + ")";
    }
    else
    {
        job.loaded = true;
        return;
    }
    doc.Clear();
}

void* runParseJob(void* argument)
{
    ParseJob& job = *static_cast<ParseJob*>(argument);
    try
    {
        parseAndCheck(job);
    }
    catch (const std::exception& e)
    {
        // Out of memory part way: what was built goes, on this stack too.
        job.error = std::string("Error parsing document (") + e.what() + ")";
        job.loaded = false;
        try
        {
            job.doc->Clear();
        }
        catch (const std::exception&)
        {
        }
    }
    return nullptr;
}

// Runs the job on a thread with the parser's stack and waits for its end;
// false when no such thread could be made.
bool runWithParserStack(ParseJob& job, int& failure)
{
    pthread_attr_t attributes;
    failure = ::pthread_attr_init(&attributes);
    if (failure != 0)
        return false;
    failure = ::pthread_attr_setstacksize(&attributes, kParserStack);
    pthread_t thread;
    if (failure == 0)
        failure = ::pthread_create(&thread, &attributes, runParseJob, &job);
    ::pthread_attr_destroy(&attributes);
    if (failure != 0)
        return false;
    ::pthread_join(thread, nullptr);
    return true;
}
} // namespace

bool CRegistryFileLoader::Load(TiXmlDocument& doc, const std::string& path, std::string& error)
{
    doc.Clear();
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
        error = "Failed to open file (larger than 1 MiB)";
        return false;
    }
    // The file is read once and parsed from memory, so what was checked is
    // what the library reads.
    return Parse(doc, text, error);
}

bool CRegistryFileLoader::Parse(TiXmlDocument& doc, const std::string& text, std::string& error)
{
    doc.Clear();
    if (text.size() > kMaxFileSize)
    {
        error = "Failed to open file (larger than 1 MiB)";
        return false;
    }
    // Parsed from a buffer of our own with zeros to spare after the text:
    // a character cut short at the end would take the parser past it.
    std::string parsed = withNewlineEnds(text);
    if (!withinCount(parsed, '<', kMaxTags, error) || !withinCount(parsed, '=', kMaxEquals, error))
        return false;
    parsed.append(kParserSlack, '\0');

    ParseJob job{&doc, parsed.c_str(), std::string(), false};
    int failure = 0;
    if (!runWithParserStack(job, failure))
    {
        error = "Error parsing document (" + describe(failure) + ")";
        return false;
    }
    if (!job.loaded)
        error = job.error;
    return job.loaded;
}
