#pragma once

// Small fixtures for tests that touch files: a private temporary folder, and
// a "settings.ini" beside the test executable for as long as it lives.

#include "common/linux/ApplicationDirectory.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace testfiles
{
inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

inline bool exists(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// Whole at any depth of the build tree.
inline std::string executableDirectory()
{
    return ApplicationDirectoryPath();
}

// A fresh folder under $TMPDIR (or /tmp), removed with its content.
class TempDir
{
public:
    TempDir()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/kptest.XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
    }
    ~TempDir()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Writes "settings.ini" beside the test executable; removes it afterwards.
class SettingsFile
{
public:
    explicit SettingsFile(const std::string& content) : m_path(executableDirectory() + "settings.ini")
    {
        writeFile(m_path, content);
    }
    ~SettingsFile() { std::remove(m_path.c_str()); }
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    void rewrite(const std::string& content) { writeFile(m_path, content); }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};
}
