// What loading a preference file costs at start-up: a real one, as the
// registry writes it, beside the worst files that the loader's bounds admit
// (the largest, the most attributes on one element, the deepest nesting,
// and all of these at once), each read from disk and checked as start-up
// does. Run by bench/run-startup.
#include "common/CFile.h"
#include "common/CRegistryFileLoader.h"
#include "common/CRegistryXML.h"
#include "common/tests/registry/HostileFiles.h"
#include "tests/support/TestFiles.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

using hostile::repeated;

namespace
{
const std::size_t kSize = CRegistryFileLoader::kMaxFileSize;
const std::size_t kTags = CRegistryFileLoader::kMaxTags;
const std::size_t kEquals = CRegistryFileLoader::kMaxEquals;

// count attributes whose names differ only in their last characters, as
// long as room allows: the library compares each with all before it.
std::string attributes(std::size_t count, std::size_t room)
{
    const std::size_t each = room / count;
    const std::string prefix(each > 16 ? each - 16 : 1, 'n');
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
    {
        char number[16];
        std::snprintf(number, sizeof number, "%08zu", i);
        text += " " + prefix + number + "=''";
    }
    return text;
}

// Pads text with a comment to exactly kSize bytes.
std::string padded(const std::string& text)
{
    if (text.size() + 7 > kSize)
        return text;
    return text + "<!--" + std::string(kSize - text.size() - 7, ' ') + "-->";
}

testfiles::TempDir& folder()
{
    static testfiles::TempDir instance;
    return instance;
}

std::string file(const std::string& name, const std::string& content)
{
    testfiles::writeFile(folder().file(name), content);
    return folder().file(name);
}

// The user's file as the wizard leaves it: a user remembered among a few.
std::string realFile()
{
    const std::string machine = folder().file("machine.xml");
    const std::string user = folder().file("user.xml");
    CRegistryXML registry;
    utility::io::CFile machineFile(machine.c_str());
    utility::io::CFile userFile(user.c_str());
    registry.Init(&machineFile, &userFile);
    const char* key = CRegistry::sKeyName;
    registry.WriteString(CRegistry::kUserBranch, key, "username", "alice");
    registry.WriteStringList(CRegistry::kUserBranch, key, "UserList", {"alice", "bob", "carol"});
    registry.WriteInt(CRegistry::kUserBranch, key, "RememberMe", 1);
    registry.WriteInt(CRegistry::kUserBranch, key, "CheckforUpdates", 1);
    registry.WriteInt(CRegistry::kUserBranch, key, "KeepRQAlive", 0);
    return user;
}

void load(benchmark::State& state, const std::string& path, bool loads)
{
    for (auto _ : state)
    {
        TiXmlDocument doc;
        std::string error;
        if (CRegistryFileLoader::Load(doc, path, error) != loads)
        {
            state.SkipWithError(("unexpected answer: " + error).c_str());
            break;
        }
    }
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    state.counters["bytes"] = static_cast<double>(in.tellg());
}

void BM_RealFile(benchmark::State& state)
{
    static const std::string path = realFile();
    load(state, path, true);
}

void BM_LargestFile(benchmark::State& state)
{
    static const std::string path = file("largest.xml", padded("<Root>x</Root>"));
    load(state, path, true);
}

void BM_MostAttributes(benchmark::State& state)
{
    static const std::string path = file("attributes.xml", "<Root" + attributes(kEquals, kSize - 64) + "/>");
    load(state, path, true);
}

// Elements nested as deep as the count of '<' allows, left open: the
// library parses them all before it finds the end.
void BM_DeepestNesting(benchmark::State& state)
{
    static const std::string path = file("deepest.xml", repeated(kTags, "<a>"));
    load(state, path, false);
}

// Half the elements nested, the other half empty ones at the bottom: each
// costs the library a walk up through all of the half above it.
void BM_LeavesBelowHalfTheNesting(benchmark::State& state)
{
    static const std::string path =
        file("leaves.xml", repeated(kTags / 2, "<a>") + repeated(kTags / 2, "<b/>"));
    load(state, path, false);
}

// All bounds at once: the deepest nesting, with the most attributes on its
// innermost element, filled to the largest size.
void BM_AllBoundsAtOnce(benchmark::State& state)
{
    const std::string nesting = repeated(kTags - 1, "<a>");
    static const std::string path =
        file("all.xml", nesting + "<b" + attributes(kEquals, kSize - nesting.size() - 64) + "/>");
    load(state, path, false);
}
} // namespace

BENCHMARK(BM_RealFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LargestFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MostAttributes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DeepestNesting)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LeavesBelowHalfTheNesting)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AllBoundsAtOnce)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
