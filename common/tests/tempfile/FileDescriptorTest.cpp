/*
 * Tests an owner of a POSIX file descriptor. It starts empty at -1 or takes over a descriptor
 * already open, opens a path with close-on-exec set, and closes what it holds when its scope ends.
 * A failed open throws an OSError that names the path and leaves the owner empty. Opening a second
 * time while something is held stops the program on an assertion. Each test checks through fcntl
 * whether the descriptor number is still open after its owner is gone.
 */
#include "common/FileDescriptor.h"

#include "common/QuenlorException.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace
{
// F_GETFD fails with -1 when the number names no open descriptor, so this shows whether an owner
// released it.
bool isOpen(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}
}

class FileDescriptorTest : public ::testing::Test
{
protected:
    testfiles::TempDir m_dir;
};

TEST_F(FileDescriptorTest, OpensAndClosesWithItsOwner)
{
    const std::string path = m_dir.file("data");
    testfiles::writeFile(path, "content");
    int fd = -1;
    {
        // -1 stands for no descriptor, and the int conversion reports it unchanged.
        FileDescriptor file(-1);
        EXPECT_EQ(static_cast<int>(file), -1);
        file.Open(path.c_str(), O_RDONLY);
        fd = file;
        ASSERT_GE(fd, 0);
        char text[7] = {};
        ASSERT_EQ(::read(fd, text, sizeof text), 7);
        EXPECT_EQ(std::string(text, 7), "content");
        EXPECT_EQ(::fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC); // not handed to programs we start
    }
    EXPECT_FALSE(isOpen(fd));
}

TEST_F(FileDescriptorTest, TakesOverAGivenDescriptor)
{
    // A directory opened read-only gives a descriptor without needing any file content.
    const int fd = ::open(m_dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    {
        FileDescriptor owner(fd);
        EXPECT_EQ(static_cast<int>(owner), fd);
    }
    EXPECT_FALSE(isOpen(fd));
}

TEST_F(FileDescriptorTest, CreatesWithMode0664UnderTheUmask)
{
    // Open gets no mode argument, so the mode comes from the owner: mask 0000 leaves 0664, and
    // mask 0022 removes group write, giving 0644.
    for (const mode_t mask : {0000, 0022})
    {
        const std::string path = m_dir.file("new" + std::to_string(mask));
        // The umask is process-wide, so it is restored right after the open and before any
        // assertion could end the test early.
        const mode_t previous = ::umask(mask);
        {
            FileDescriptor file(-1);
            file.Open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL);
        }
        ::umask(previous);
        struct stat info;
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0664u & ~mask);
    }
}

TEST_F(FileDescriptorTest, FailureNamesThePathAndTheSystemText)
{
    const std::string path = m_dir.file("missing");
    FileDescriptor file(-1);
    try
    {
        file.Open(path.c_str(), O_RDONLY);
        FAIL() << "no exception";
    }
    catch (const QuenlorException& e)
    {
        EXPECT_EQ(e.GetError(), QuenlorException::OSError);
        EXPECT_EQ(e.GetNativeError(), ENOENT);
        // The message is the path, a colon and a space, then strerror's text for the error number.
        EXPECT_EQ(std::string(e.what()), path + ": " + std::strerror(ENOENT));
    }
    // The failed Open leaves the owner empty, and because O_RDONLY has no O_CREAT, no file
    // appears.
    EXPECT_EQ(static_cast<int>(file), -1);
    EXPECT_FALSE(testfiles::exists(path));
}

// The second Open fails the assertion that the owner is still empty; the pattern matches the
// assertion's exact output, so it has to follow any change to that message's format.
TEST(FileDescriptorDeathTest, OpeningTwiceIsAProgrammingError)
{
    EXPECT_DEATH(
        {
            FileDescriptor file(-1);
            file.Open("/", O_RDONLY | O_DIRECTORY);
            file.Open("/", O_RDONLY | O_DIRECTORY);
        },
        "^common/FileDescriptor\\.cpp:[0-9]+: failed assertion `m_fd == -1'\n");
}
