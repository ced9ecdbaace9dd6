// Loads a registry document and reads, writes and deletes in it.
// The input: the document, then after the first NUL byte, lines that are
// key paths and value names, taken in pairs.
//
// Whatever the document, loading it never crashes, and a document that
// loads is at most CRegistryFileLoader::kMaxNesting elements deep, measured
// on the tree, with no more attributes than the text holds '=' and no more
// nodes other than text than it holds '<': the counts that bound the XML
// library's time and stack.
#include "common/CFile.h"
#include "common/CRegistryFileLoader.h"
#include "common/CRegistryXML.h"
#include "common/kpException.h"

#include <algorithm>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Keeps the loaded branch in memory only, so writes change the document
// and fail at their save instead of touching the disk.
class InMemoryRegistry : public CRegistryXML
{
public:
    void forgetFile() { m_publicXMLPath.clear(); }
    void print(std::FILE* out) { m_publicDoc.Print(out, 0); }
    const TiXmlDocument& document() const { return m_publicDoc; }
};

struct TreeSize
{
    int depth = 0; // elements, the deepest
    std::size_t attributes = 0;
    std::size_t marked = 0; // nodes other than text
};

// Measured without recursion, so that no tree can overflow the fuzzer.
TreeSize measure(const TiXmlNode& top)
{
    TreeSize size;
    int depth = 0;
    const TiXmlNode* node = top.FirstChild();
    while (node != nullptr)
    {
        if (const TiXmlElement* element = node->ToElement())
        {
            size.depth = std::max(size.depth, ++depth);
            for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next())
                ++size.attributes;
        }
        if (node->ToText() == nullptr || node->ToText()->CDATA())
            ++size.marked;
        if (node->FirstChild() != nullptr)
        {
            node = node->FirstChild();
            continue;
        }
        while (node != &top && node->NextSibling() == nullptr)
        {
            depth -= node->ToElement() != nullptr;
            node = node->Parent();
        }
        if (node == &top)
            break;
        depth -= node->ToElement() != nullptr;
        node = node->NextSibling();
    }
    return size;
}

// A private folder for the document, removed when the fuzzer exits.
class ScratchFile
{
public:
    ScratchFile()
    {
        const char* base = std::getenv("TMPDIR");
        m_folder = std::string(base != nullptr ? base : "/tmp") + "/fuzz_registry.XXXXXX";
        if (::mkdtemp(m_folder.data()) == nullptr)
            std::abort();
        m_path = m_folder + "/prefs.xml";
    }
    ~ScratchFile()
    {
        ::unlink(m_path.c_str());
        ::rmdir(m_folder.c_str());
    }

    const std::string& path() const { return m_path; }

private:
    std::string m_folder;
    std::string m_path;
};

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::string::size_type start = 0;
    while (start < text.size() && out.size() < 16)
    {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const ScratchFile scratch;
    const std::string& path = scratch.path();
    static std::FILE* sink = std::fopen("/dev/null", "w");

    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string::size_type split = input.find('\0');
    const std::string document = input.substr(0, split);
    std::vector<std::string> names =
        split == std::string::npos ? std::vector<std::string>() : lines(input.substr(split + 1));
    names.push_back(CRegistry::sKeyName);
    names.push_back("UserList");
    if (names.size() % 2 != 0)
        names.push_back("");

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(document.data(), 1, document.size(), file);
    std::fclose(file);

    utility::io::CFile machine(path.c_str());
    InMemoryRegistry registry;
    try
    {
        registry.Init(&machine, nullptr);
    }
    catch (const kpException&)
    {
        return 0;
    }
    registry.forgetFile();

    const TreeSize tree = measure(registry.document());
    if (tree.depth > CRegistryFileLoader::kMaxNesting ||
        tree.attributes > static_cast<std::size_t>(std::count(document.begin(), document.end(), '=')) ||
        tree.marked > static_cast<std::size_t>(std::count(document.begin(), document.end(), '<')))
        std::abort();

    const CRegistry::RootBranch root = CRegistry::kPublicBranch;
    for (std::size_t i = 0; i + 1 < names.size(); i += 2)
    {
        const char* key = names[i].c_str();
        const char* value = names[i + 1].c_str();
        registry.ReadString(root, key, value, "default");
        registry.ReadInt(root, key, value, 1);
        registry.ReadULong(root, key, value, 1);
        registry.ReadBool(root, key, value, true);
        registry.ReadFloat(root, key, value, 0.5);
        unsigned char buffer[16];
        registry.ReadBinary(root, key, value, sizeof buffer, buffer);
        registry.ReadStringList(root, key, value);
        registry.GetDataSize(root, key, value);
        registry.GetDataType(root, key, value);
        registry.ValueExists(root, key, value);
        registry.KeyExists(root, key);
        std::string name;
        const int values = registry.GetValuesCount(root, key);
        for (int index = 0; index <= values && index < 64; ++index)
            registry.EnumValue(root, key, static_cast<unsigned long>(index), name);
        StringList subKeys;
        registry.GetSubSections(root, key, subKeys);

        registry.WriteString(root, key, value, value);
        registry.WriteStringList(root, key, value, {key, value});
        registry.DeleteValue(root, key, value);
        registry.DeleteKey(root, key);
    }
    registry.print(sink);
    return 0;
}
