#include "common/kpUtility.h"

#include "ChildProcess.h"
#include "TestFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace
{
std::string readString(const char* section, const char* key, const char* fallback = "fallback")
{
    char buffer[256] = {};
    kpUtility::GetPrivateProfileString(section, key, fallback, buffer, 255);
    return buffer;
}

int readInt(const char* section, const char* key, int fallback)
{
    return static_cast<int>(kpUtility::GetPrivateProfileInt(section, key, fallback));
}
}

TEST(AppPath, IsTheExecutablesDirectoryWithTrailingSlash)
{
    char path[256] = {};
    EXPECT_EQ(kpUtility::GetAppPath(path, 255), path);
    const std::string dir = path;
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_TRUE(testfiles::exists(dir + "common_settings"));

    char app[256] = {};
    kpUtility::GetApp(app, 255);
    EXPECT_EQ(dir, app);
}

// A cut path would name a parent folder: a folder that does not fit is
// answered with nothing, and no '/' is added to that nothing.
TEST(AppPath, DirectoryThatDoesNotFitIsAnsweredEmpty)
{
    char path[256];
    std::fill(path, path + 256, '#');
    GetApplicationDirectory(path, 4);
    EXPECT_STREQ(path, "");
    std::fill(path, path + 256, '#');
    EXPECT_STREQ(kpUtility::GetAppPath(path, 4), "");
    std::fill(path, path + 256, '#');
    EXPECT_STREQ(kpUtility::GetApp(path, 4), "");
}

TEST(SettingsFile, MissingFileGivesEveryDefault)
{
    ASSERT_FALSE(testfiles::exists(testfiles::executableDirectory() + "settings.ini"));
    EXPECT_EQ(readInt("Debug", "LoggingLevel", 0), 0);
    EXPECT_EQ(readString("Domain", "Domain", kDefaultServiceDomain), kDefaultServiceDomain);
    EXPECT_EQ(readString("Default", "ProductName", "Nestrel"), "Nestrel");
}

TEST(SettingsFile, SectionAndKeyNamesIgnoreCase)
{
    testfiles::SettingsFile settings("[default]\nproductname = Homebox\n[DOMAIN]\nDOMAIN=example.test\n");
    EXPECT_EQ(readString("Default", "ProductName"), "Homebox");
    EXPECT_EQ(readString("Domain", "Domain"), "example.test");
    EXPECT_EQ(readString("Default", "ServerDevice"), "fallback");
}

struct IntCase
{
    const char* value;
    int expected;
};

class LoggingLevelValues : public ::testing::TestWithParam<IntCase>
{
};

TEST_P(LoggingLevelValues, ReadAsAtoiWithEmptyGivingTheDefault)
{
    testfiles::SettingsFile settings(std::string("[Debug]\nLoggingLevel=") + GetParam().value + "\n");
    EXPECT_EQ(readInt("Debug", "LoggingLevel", 7), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, LoggingLevelValues,
                         ::testing::Values(IntCase{"", 7}, IntCase{"1", 1}, IntCase{"abc", 0},
                                           IntCase{"12abc", 12}, IntCase{"-1", -1}, IntCase{"  +3", 3}));

TEST(SettingsFile, LongValueIsCutTo255Characters)
{
    const std::string longValue(300, 'x');
    testfiles::SettingsFile settings("[Default]\nProductName=" + longValue + "\n");
    char buffer[256];
    std::fill(buffer, buffer + 256, '#');
    EXPECT_EQ(kpUtility::GetPrivateProfileString("Default", "ProductName", "", buffer, 255), 255u);
    EXPECT_EQ(std::string(buffer), longValue.substr(0, 255));
}

TEST(SettingsFile, EveryReadSeesTheFileAsItIsNow)
{
    testfiles::SettingsFile settings("[Default]\nProductName=First\n");
    EXPECT_EQ(readString("Default", "ProductName"), "First");
    settings.rewrite("[Default]\nProductName=Second\n");
    EXPECT_EQ(readString("Default", "ProductName"), "Second");
}

// Only a regular file of at most 1 MiB is read, through a link or not;
// anything else in its place counts as a missing file.
struct NotAFile
{
    const char* name;
    void (*plant)(const std::string& path);
    const char* expected;
};

void PrintTo(const NotAFile& row, std::ostream* out)
{
    *out << row.name;
}

const std::size_t kOneMebibyte = 1024 * 1024;

// A settings file that names a product, filled up to size bytes.
std::string settingsOfSize(std::size_t size)
{
    std::string text = "[Default]\nProductName=Read\n;";
    text.resize(size - 1, 'x');
    return text + "\n";
}

class SettingsInPlace : public ::testing::TestWithParam<NotAFile>
{
protected:
    // Also before: a run killed inside a test leaves its plant behind.
    SettingsInPlace() { removePlants(); }
    ~SettingsInPlace() override { removePlants(); }

    void removePlants() const
    {
        std::error_code ignored;
        for (const std::string& path : {settings, settings + ".target"})
            std::filesystem::remove_all(path, ignored);
    }

    std::string settings = testfiles::executableDirectory() + "settings.ini";
};

TEST_P(SettingsInPlace, IsReadOnlyWhenARegularFile)
{
    GetParam().plant(settings);
    EXPECT_EQ(readString("Default", "ProductName"), GetParam().expected);
    EXPECT_EQ(readInt("Debug", "LoggingLevel", 7), 7);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SettingsInPlace,
    ::testing::Values(
        NotAFile{"Pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }, "fallback"},
        NotAFile{"Folder", [](const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0); }, "fallback"},
        NotAFile{"LargerThanOneMebibyte",
                 [](const std::string& path) { testfiles::writeFile(path, settingsOfSize(kOneMebibyte + 1)); },
                 "fallback"},
        NotAFile{"LinkToAPipe",
                 [](const std::string& path) {
                     ASSERT_EQ(::mkfifo((path + ".target").c_str(), 0644), 0);
                     ASSERT_EQ(::symlink((path + ".target").c_str(), path.c_str()), 0);
                 },
                 "fallback"},
        NotAFile{"OneMebibyte",
                 [](const std::string& path) { testfiles::writeFile(path, settingsOfSize(kOneMebibyte)); }, "Read"},
        NotAFile{"LinkToARegularFile",
                 [](const std::string& path) {
                     testfiles::writeFile(path + ".target", settingsOfSize(64));
                     ASSERT_EQ(::symlink((path + ".target").c_str(), path.c_str()), 0);
                 },
                 "Read"}),
    [](const ::testing::TestParamInfo<NotAFile>& info) { return std::string(info.param.name); });

namespace
{
// Removes name in the folder dirFd with all it holds, at any depth (paths
// beyond the kernel's limit included).
void removeTreeAt(int dirFd, const char* name)
{
    const int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
    {
        ::unlinkat(dirFd, name, 0);
        return;
    }
    if (DIR* dir = ::fdopendir(fd))
    {
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        for (const std::string& child : names)
            removeTreeAt(fd, child.c_str());
        ::closedir(dir);
    }
    else
    {
        ::close(fd);
    }
    ::unlinkat(dirFd, name, AT_REMOVEDIR);
}

bool writeAt(int dirFd, const char* name, const std::string& content, mode_t mode)
{
    const int fd = ::openat(dirFd, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    return ::close(fd) == 0 && written;
}

// Folders of 100-character names nested below a temporary folder, made one
// level at a time so that the whole may exceed the kernel's path limit.
class DeepFolder
{
public:
    explicit DeepFolder(std::size_t levels) : m_path(m_base.path())
    {
        m_fds.push_back(::open(m_base.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        const std::string name(100, 'd');
        for (std::size_t i = 0; i < levels && m_fds.back() >= 0; ++i)
        {
            if (::mkdirat(m_fds.back(), name.c_str(), 0755) != 0)
                break;
            m_fds.push_back(::openat(m_fds.back(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            m_path += "/" + name;
        }
    }
    ~DeepFolder()
    {
        for (int fd : m_fds)
            if (fd >= 0)
                ::close(fd);
        if (m_fds.size() > 1 && m_fds.front() >= 0)
        {
            const int base = ::open(m_base.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            removeTreeAt(base, std::string(100, 'd').c_str());
            ::close(base);
        }
    }
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;

    bool complete(std::size_t levels) const { return m_fds.size() == levels + 1 && m_fds.back() >= 0; }
    const std::string& path() const { return m_path; }
    int deepest() const { return m_fds.back(); }

    // Writes the file into every folder above the deepest one.
    bool writeAbove(const char* name, const std::string& content) const
    {
        for (std::size_t i = 0; i + 1 < m_fds.size(); ++i)
            if (!writeAt(m_fds[i], name, content, 0644))
                return false;
        return true;
    }

private:
    testfiles::TempDir m_base;
    std::string m_path;
    std::vector<int> m_fds;
};

// The lines a copy of the settings probe printed, or what went wrong.
std::string runProbeIn(int folder, const std::string& program)
{
    const testfiles::ChildResult child = testfiles::runChild({program}, testfiles::environmentWithout({}), folder);
    if (child.killedByHangGuard())
        return "hung: " + child.output;
    if (child.exitCode() != 0)
        return "ended with " + std::to_string(child.status) + ": " + child.output;
    // A line start before the first line, so that a whole first line can be matched.
    return "\n" + child.output;
}
}

// The logger reads the file before main: a pipe in its place must not stop
// a program from starting.
TEST(StartUp, PipeAsSettingsFileNeitherHangsNorGivesAValue)
{
    testfiles::TempDir dir;
    const std::string probe = dir.file("settings_probe");
    std::filesystem::copy_file(KP_SETTINGS_PROBE, probe);
    ASSERT_EQ(::mkfifo(dir.file("settings.ini").c_str(), 0644), 0);
    EXPECT_THAT(runProbeIn(-1, probe),
                ::testing::EndsWith("\nProductName=Nestrel\nLoggingLevel=0\nAppPath=" + dir.path() + "/\n"));
}

// A program installed deep down reads its own folder's settings, or none when
// the kernel cannot name its folder, and never a parent folder's.
struct Depth
{
    const char* name;
    std::size_t levels;
    std::size_t longerThan;
    const char* product;
    bool fitsAppPath;
};

void PrintTo(const Depth& row, std::ostream* out)
{
    *out << row.name;
}

class InstallationDepth : public ::testing::TestWithParam<Depth>
{
};

TEST_P(InstallationDepth, ReadsOnlyItsOwnFolder)
{
    const Depth& row = GetParam();
    DeepFolder folder(row.levels);
    ASSERT_TRUE(folder.complete(row.levels));
    ASSERT_GT(folder.path().size(), row.longerThan);
    ASSERT_TRUE(folder.writeAbove("settings.ini", "[Default]\nProductName=Planted\n[Debug]\nLoggingLevel=7\n"));
    ASSERT_TRUE(writeAt(folder.deepest(), "settings.ini", "[Default]\nProductName=Own\n", 0644));
    ASSERT_TRUE(writeAt(folder.deepest(), "settings_probe", testfiles::readFile(KP_SETTINGS_PROBE), 0755));

    const std::string appPath = row.fitsAppPath ? folder.path() + "/" : std::string();
    // The sanitizer runtime may warn first that it cannot name the program.
    EXPECT_THAT(runProbeIn(folder.deepest(), "./settings_probe"),
                ::testing::EndsWith(std::string("\nProductName=") + row.product + "\nLoggingLevel=0\nAppPath=" + appPath +
                                    "\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, InstallationDepth,
    ::testing::Values(Depth{"Shallow", 1, 0, "Own", true}, Depth{"LongerThan255", 3, 255, "Own", false},
                      // The kernel cannot name the program's path: no settings at all.
                      Depth{"LongerThanThePathLimit", 41, 4096, "Nestrel", false}),
    [](const ::testing::TestParamInfo<Depth>& info) { return std::string(info.param.name); });
