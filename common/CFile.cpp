#include "common/CFile.h"

#include "common/kpUtility.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace utility
{
namespace io
{
namespace
{
// The directory part of a path, with its trailing separator ("" for none).
std::string directoryOf(const std::string& path)
{
    const std::string::size_type slash = path.rfind(g_PathSeparator);
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file name and extension of a path.
std::string fullNameOf(const std::string& path)
{
    const std::string::size_type slash = path.rfind(g_PathSeparator);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}

CFile::CFile()
{
    std::memset(m_pathName, 0, sizeof m_pathName);
}

CFile::CFile(const char* pathName) : CFile()
{
    if (pathName != nullptr)
        store(pathName, std::strlen(pathName));
}

void CFile::store(const char* text, unsigned long length)
{
    if (length >= sizeof m_pathName)
        length = 0;
    std::memcpy(m_pathName, text, length);
    m_pathName[length] = '\0';
}

bool CFile::Exists() const
{
    return ::access(m_pathName, F_OK) == 0;
}

void CFile::Delete() const
{
}

void CFile::MakeDir(int mode) const
{
    ::mkdir(m_pathName, static_cast<mode_t>(mode));
}

// Plain text editing gives what splitting and joining with the toolkit's
// file-name class gives for our paths, and keeps file names that are not
// valid in the current locale's encoding intact.
void CFile::AppendFolder(const char* folder)
{
    if (m_pathName[0] == '\0' || folder == nullptr)
        return;
    const std::string path = m_pathName;
    std::string edited = directoryOf(path) + folder;
    if (edited.empty() || edited.back() != g_PathSeparator)
        edited += g_PathSeparator;
    edited += fullNameOf(path);
    store(edited.c_str(), edited.size());
}

void CFile::File(const char* file)
{
    if (m_pathName[0] == '\0' || file == nullptr)
        return;
    const std::string edited = directoryOf(m_pathName) + fullNameOf(file);
    store(edited.c_str(), edited.size());
}

char* CFile::GetPath(char* path, int length)
{
    if (length <= 0)
        return path;
    std::size_t size = std::strlen(m_pathName);
    if (size > static_cast<std::size_t>(length) - 1)
        size = static_cast<std::size_t>(length) - 1;
    std::memcpy(path, m_pathName, size);
    path[size] = '\0';
    return path;
}

const char* CFile::GetPathName() const
{
    return m_pathName;
}
}
}
