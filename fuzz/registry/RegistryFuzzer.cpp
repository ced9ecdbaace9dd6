// Loads a registry document and reads, writes and deletes in it.
// The input: the document, then after the first NUL byte, lines that are
// key paths and value names, taken in pairs.
#include "common/CFile.h"
#include "common/CRegistryXML.h"
#include "common/kpException.h"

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
};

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
}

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
