#pragma once

#include <string>

// A temporary file under a fresh, unique name, open for reading and writing
// with mode 0600, and removed when the object goes unless it was detached.
// Never copied. Belongs to the thread that made it.
class TempFile
{
public:
    // Creates the file from "/tmp/stowkeep/stowkeepXXXXXX" when szDir is null,
    // else from szDir followed by "/.skXXXXXX" (taken as given; the folder
    // must exist). The default folder is not created here, and is refused
    // unless it is a real directory that no other user can change. Throws
    // QuenlorException (OSError, errno, the system's text); nothing is then
    // left behind.
    explicit TempFile(const char* szDir);
    // Closes the descriptor if open, then removes the file unless detached.
    // Throws nothing.
    virtual ~TempFile();

    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Closes the descriptor (once); the file stays until destruction.
    void Close();
    // Gives the file up: forgets name and descriptor, closing and removing
    // nothing. Take the descriptor first to go on using it.
    void Detach();

    // The full name as created, empty after Detach. Valid while the object
    // lives and is not detached.
    const char* getFileName() const { return m_strFileName.c_str(); }
    operator const char*() const { return getFileName(); }
    // The descriptor, -1 after Close or Detach.
    operator int() const { return m_fd; }

private:
    int m_fd;
    std::string m_strFileName;
};
