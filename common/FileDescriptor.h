#pragma once

// The owner of one open file descriptor, closed when the owner goes. Never
// copied. Belongs to the thread that made it.
class FileDescriptor
{
public:
    // Takes over fd; -1 holds none.
    explicit FileDescriptor(int fd);
    ~FileDescriptor();

    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    // Opens path with the open(2) flags and keeps the descriptor (not
    // inherited by child processes); a created file gets mode 0664 before
    // the umask. The object must hold no descriptor yet: a second Open is a
    // programming error and stops the process. Throws QuenlorException
    // (OSError, errno, "<path>: <system text>") when open fails.
    void Open(const char* path, int flags);

    // The descriptor, -1 when none is held.
    operator int() const { return m_fd; }

protected:
    int m_fd;
};
