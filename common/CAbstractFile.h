#pragma once

// One file-system path that can be tested, created as a directory and edited
// by folder and file name. Holds at most 255 characters.
class CAbstractFile
{
public:
    virtual ~CAbstractFile() = default;

    // Whether anything exists at the path.
    virtual bool Exists() const = 0;
    // Has no effect: the file stays.
    virtual void Delete() const = 0;
    // Creates the directory named by the path; failures pass silently.
    virtual void MakeDir(int mode) const = 0;
    // Inserts folder as a new last directory before the file name.
    virtual void AppendFolder(const char* folder) = 0;
    // Replaces the file name and extension by those of file.
    virtual void File(const char* file) = 0;
    // Copies the path into path, cut to length bytes with its NUL; returns path.
    virtual char* GetPath(char* path, int length) = 0;

    // A new utility::io::CFile holding pathName; the caller owns it.
    static CAbstractFile* CreateInstance(const char* pathName);
};
