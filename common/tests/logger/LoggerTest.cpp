/*
 * Tests the file logger. It checks that a LoggingLevel of empty, 0 or -1 turns writing off, and
 * that each line is an asctime stamp, one blank, the message and a newline. It also checks that
 * the file is owner-only, and covers the one-million-byte limit checked at start and, when asked,
 * before a line. Each test builds its own TestLogger through LoggerTest::start, which writes the
 * settings file first so that the new logger sees the test's level; the fixture sets
 * Logger::LoggingLevel back to 0 afterwards. Further tests put a symlink, a hard link, another
 * user's file or a FIFO at the log path and require that the logger leaves it untouched.
 */
#include "common/framework/logger/Logger.h"

#include "RootPowers.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <type_traits>

// Only the class-static logger exists: nothing outside the class builds,
// copies or deletes one.
static_assert(!std::is_destructible<Logger>::value, "delete Logger::getLogger() must not compile");
// The std::string constructor is not public; TestLogger below can reach it only because it derives
// from Logger.
static_assert(!std::is_constructible<Logger, std::string>::value, "no second logger");
static_assert(!std::is_copy_constructible<Logger>::value, "no copy of the logger");

namespace
{
// A logger of its own for each test, built after the test's settings.
class TestLogger : public Logger
{
public:
    explicit TestLogger(const std::string& file) : Logger(file) {}
    using Logger::resetLogger;
};

class LoggerTest : public ::testing::Test
{
protected:
    // LoggingLevel is class-wide, so without this reset a level set for one test would carry into
    // the next.
    ~LoggerTest() override { Logger::LoggingLevel = 0; }

    // The new settings file is written before the logger is built, so the constructor reads this
    // test's level; reset then destroys the previous SettingsFile.
    std::unique_ptr<TestLogger> start(const std::string& loggingLevel)
    {
        settings.reset(new testfiles::SettingsFile("[Debug]\nLoggingLevel=" + loggingLevel + "\n"));
        return std::unique_ptr<TestLogger>(new TestLogger(logFile));
    }

    testfiles::TempDir dir;
    // Initialised after dir, whose path it needs, because members are initialised in declaration
    // order.
    std::string logFile = dir.file("Log.txt");
    std::unique_ptr<testfiles::SettingsFile> settings;
};

// asctime's 24 characters: "Thu Mar  5 09:07:02 2026", then one blank.
bool startsWithTimeStamp(const std::string& line)
{
    // Checks the fixed asctime layout first: blanks at index 10 after the day, at 19 before the
    // year and at 24 after the 24-character stamp.
    if (line.size() < 25 || line[24] != ' ' || line[10] != ' ' || line[19] != ' ')
        return false;
    std::tm parsed{};
    // strptime must stop exactly at index 24. Because %e also accepts a space-padded day, a day
    // below 10 must show a space at index 8, and an hour below 10 must keep its leading zero at
    // index 11, as in "Thu Mar  5 09:07:02 2026".
    const char* end = ::strptime(line.c_str(), "%a %b %e %H:%M:%S %Y", &parsed);
    return end == line.c_str() + 24 && (line[8] == ' ' || parsed.tm_mday >= 10) &&
           (parsed.tm_hour >= 10 || line[11] == '0');
}
}

class LoggingOff : public LoggerTest, public ::testing::WithParamInterface<const char*>
{
};

// With logging off, no file is created, and an existing file is neither written to nor emptied,
// even though the second logger is built over it.
TEST_P(LoggingOff, CreatesNothingAndLeavesAnExistingFileAlone)
{
    auto logger = start(GetParam());
    logger->log("hello", true);
    EXPECT_FALSE(testfiles::exists(logFile));

    testfiles::writeFile(logFile, "old");
    auto again = start(GetParam());
    again->log("hello", true);
    EXPECT_EQ(testfiles::readFile(logFile), "old");
}

INSTANTIATE_TEST_SUITE_P(Levels, LoggingOff, ::testing::Values("", "0", "-1"));

TEST_F(LoggerTest, LineIsAsctimeBlankMessageNewline)
{
    auto logger = start("1");
    logger->log("first", true);
    logger->log("second\n", true);

    const std::string text = testfiles::readFile(logFile);
    const auto firstEnd = text.find('\n');
    const std::string first = text.substr(0, firstEnd);
    EXPECT_TRUE(startsWithTimeStamp(first)) << first;
    EXPECT_EQ(first.substr(25), "first");
    // A message with its own newline leaves an empty line after it.
    EXPECT_EQ(text.substr(text.size() - 8), "second\n\n");
    // Each line costs 25 bytes of stamp and blank plus the message and a newline. The message's
    // own newline is kept, so the total is 2*25 + 14 bytes.
    EXPECT_EQ(text.size(), 2 * 25 + std::string("first\nsecond\n\n").size());
}

TEST_F(LoggerTest, FileIsOwnerOnly)
{
    auto logger = start("1");
    logger->log("x", true);
    struct stat info;
    ASSERT_EQ(::stat(logFile.c_str(), &info), 0);
    // Only the permission bits are compared: read and write for the owner, nothing for group or
    // others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(LoggerTest, NeverWritesThroughALinkInItsPlace)
{
    const std::string victim = dir.file("victim");
    testfiles::writeFile(victim, "precious");
    // A symlink at the log path pointing at another file must not be followed; the target keeps
    // its content.
    ASSERT_EQ(::symlink(victim.c_str(), logFile.c_str()), 0);

    auto logger = start("1");
    logger->log("x", true);
    EXPECT_EQ(testfiles::readFile(victim), "precious");
}

// What someone else may have left at "Log.txt" in a shared working folder.
// The logger neither writes nor empties it, and building the logger returns.
enum class Plant
{
    OtherUsersFile,
    OtherUsersFullFile, // large enough to be emptied at start if it were ours
    // A hard link: the log path is a second name for the test's own file "notes", which must keep
    // its content.
    SecondNameOfOurFile,
    Pipe
};

struct PlantedLog
{
    const char* name;
    Plant plant;
};

// Makes gtest print a row by its name instead of its raw bytes.
void PrintTo(const PlantedLog& row, std::ostream* out)
{
    *out << row.name;
}

class PlantedLogTest : public LoggerTest, public ::testing::WithParamInterface<PlantedLog>
{
};

TEST_P(PlantedLogTest, IsLeftAloneAndLoggingStaysOff)
{
    std::string watched = logFile;
    std::string content = "their lines\n";
    switch (GetParam().plant)
    {
    case Plant::OtherUsersFile:
    case Plant::OtherUsersFullFile:
    {
        // Exactly LogfileSizeThreshold bytes, which for the logger's own file would cause emptying
        // at start (see LoggerStartSize), so this row checks that a foreign file is not truncated
        // either.
        if (GetParam().plant == Plant::OtherUsersFullFile)
            content.assign(static_cast<std::size_t>(Logger::LogfileSizeThreshold), 'o');
        testfiles::writeFile(logFile, content);
        ASSERT_EQ(::chmod(logFile.c_str(), 0666), 0);
        // Any uid other than ours: 65534, or 65533 when the test already runs as 65534.
        const uid_t other = ::geteuid() == 65534 ? 65533 : 65534;
        // A plain user, or root of a user namespace without that id, cannot
        // give a file away.
        if (::chown(logFile.c_str(), other, other) != 0)
        {
            const std::string why = std::strerror(errno);
            KP_REFUSED(rootpowers::mayActAsOthers(), "cannot give a file to another user here: " << why);
        }
        break;
    }
    case Plant::SecondNameOfOurFile:
        watched = dir.file("notes");
        testfiles::writeFile(watched, content);
        ASSERT_EQ(::link(watched.c_str(), logFile.c_str()), 0);
        break;
    case Plant::Pipe:
        // A FIFO with no reader, which a blocking open for writing would wait on, so the logger's
        // constructor returning at all is part of the test. The content is cleared because a FIFO
        // is checked by its type, not read.
        ASSERT_EQ(::mkfifo(logFile.c_str(), 0666), 0);
        content.clear();
        break;
    }

    auto logger = start("1");
    logger->log("user name and address", true);
    // After resetLogger a second line is logged, so the reset path must also leave the planted
    // file alone.
    logger->resetLogger();
    logger->log("more", true);

    struct stat info;
    // lstat and not stat, so the type of the path itself is checked rather than that of whatever
    // it points to.
    ASSERT_EQ(::lstat(watched.c_str(), &info), 0);
    if (GetParam().plant == Plant::Pipe)
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
    else
        EXPECT_EQ(testfiles::readFile(watched), content);
}

INSTANTIATE_TEST_SUITE_P(Plants, PlantedLogTest,
                         ::testing::Values(PlantedLog{"OtherUsersFile", Plant::OtherUsersFile},
                                           PlantedLog{"OtherUsersFullFile", Plant::OtherUsersFullFile},
                                           PlantedLog{"SecondNameOfOurFile", Plant::SecondNameOfOurFile},
                                           PlantedLog{"Pipe", Plant::Pipe}),
                         [](const ::testing::TestParamInfo<PlantedLog>& info) { return std::string(info.param.name); });

struct StartSize
{
    std::size_t size;
    bool emptied;
};

class LoggerStartSize : public LoggerTest, public ::testing::WithParamInterface<StartSize>
{
};

TEST_P(LoggerStartSize, EmptiedAtStartFromOneMillionBytes)
{
    testfiles::writeFile(logFile, std::string(GetParam().size, 'a'));
    auto logger = start("1");
    logger->log("line", false);
    // A line logged without the per-line check adds 25 bytes of stamp and blank plus "line\n" to
    // what is left. The 999999-byte file is kept and the 1000000-byte one is emptied, so the start
    // check is size >= 1000000.
    const std::size_t expected = (GetParam().emptied ? 0 : GetParam().size) + 25 + 5;
    EXPECT_EQ(testfiles::readFile(logFile).size(), expected);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, LoggerStartSize,
                         ::testing::Values(StartSize{999999, false}, StartSize{1000000, true}));

TEST_F(LoggerTest, LineAboveThresholdEmptiesTheFileFirst)
{
    auto logger = start("1");
    // Message of 1000000 - 26 bytes; adding the 25-byte stamp and the newline brings the file to
    // exactly 1000000 bytes.
    logger->log(std::string(1000000 - 25 - 1, 'b'), true);
    EXPECT_EQ(testfiles::readFile(logFile).size(), 1000000u);
    // Exactly at the threshold: kept.
    logger->log("", true);
    EXPECT_EQ(testfiles::readFile(logFile).size(), 1000026u);
    // Above it: emptied before the line.
    logger->log("last", true);
    const std::string text = testfiles::readFile(logFile);
    // 30 bytes: the 25-byte stamp and blank, then "last\n" alone. The per-line check empties only
    // above the threshold, unlike the start check, which also empties at it.
    EXPECT_EQ(text.size(), 30u);
    EXPECT_EQ(text.substr(25), "last\n");
}

TEST_F(LoggerTest, WithoutTheSizeCheckNothingIsEmptied)
{
    auto logger = start("1");
    // With the check flag false, a single line of over a million bytes and one more line after it
    // are both kept.
    logger->log(std::string(1000100, 'c'), false);
    logger->log("more", false);
    EXPECT_GT(testfiles::readFile(logFile).size(), 1000100u);
}

TEST_F(LoggerTest, UnwritableFolderLosesLinesSilently)
{
    testfiles::TempDir missing;
    auto logger = start("1");
    // The folder does not exist, so the log cannot be opened, and log must just return. start("1")
    // writes level 1 first so that this second logger, built afterwards, has logging on.
    std::unique_ptr<TestLogger> lost(new TestLogger(missing.file("no/such/folder/Log.txt")));
    lost->log("nowhere", true);
    SUCCEED();
}
