#pragma once

#include "common/CAbstractOutputStream.h"

#include <cstdio>

class CAbstractFile;

// Writes a file from its start: the file is created, or emptied when it
// exists. Opening and writing failures throw kpException with source errFile
// and the C library's error number as cause. One user at a time.
class CFileOutputStream : public CAbstractOutputStream
{
public:
    // Opens the path that file (a utility::io::CFile) holds.
    explicit CFileOutputStream(CAbstractFile* file);
    ~CFileOutputStream() override;

    CFileOutputStream(const CFileOutputStream&) = delete;
    CFileOutputStream& operator=(const CFileOutputStream&) = delete;

    void Write(unsigned char* data, int len) override;
    // The result is not looked at; a failure shows at Write or not at all.
    void Flush() override;
    // Closes once; later calls do nothing.
    void Close() override;

protected:
    std::FILE* m_fp;
};
