#pragma once

#include "common/CAbstractFile.h"

namespace utility
{
namespace io
{
// A path of at most 255 characters. A path that would grow past that is
// refused, never cut: the path becomes empty (it names nothing), and an
// empty path stays empty through AppendFolder and File, so a refused path
// can never end up naming some other file.
class CFile : public CAbstractFile
{
public:
    CFile();
    explicit CFile(const char* pathName);

    bool Exists() const override;
    void Delete() const override;
    void MakeDir(int mode) const override;
    void AppendFolder(const char* folder) override;
    void File(const char* file) override;
    char* GetPath(char* path, int length) override;

    const char* GetPathName() const;

private:
    void store(const char* text, unsigned long length);

    char m_pathName[256];
};
}
}
