// The real program with a preference file built to overflow the XML
// library's stack or hold start-up back: it shows its one message, answered
// here as a user would, and ends with a non-zero status; the file stays as it
// was. A copy of the program beside a "settings.ini" that turns the log on,
// which shows the message's description.
#include "ChildProcess.h"
#include "TestFiles.h"

#include "common/tests/registry/HostileFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct HostilePrefs
{
    const char* name;
    bool userFile;
    std::string content;
    const char* error;
};

std::ostream& operator<<(std::ostream& out, const HostilePrefs& c)
{
    return out << c.name;
}

// What a command prints, or the empty text.
std::string outputOf(const std::string& command)
{
    std::string output;
    if (std::FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            output += buffer;
        ::pclose(pipe);
    }
    return output;
}

// Presses Return on the program's window whenever one shows, as a user
// answers the message, until told to stop: a key that comes before the
// window takes it is lost, so it is pressed again while the window stays.
// Each xdotool call is cut short, since it can stall under load.
class MessageAnswerer
{
public:
    MessageAnswerer() : m_thread([this] { run(); }) {}
    ~MessageAnswerer() { stop(); }
    MessageAnswerer(const MessageAnswerer&) = delete;
    MessageAnswerer& operator=(const MessageAnswerer&) = delete;

    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    bool answered() const { return m_answered; }

private:
    void run()
    {
        while (!m_stop)
        {
            const std::string found =
                outputOf("timeout 5 xdotool search --onlyvisible --class nestrel-setup 2>/dev/null");
            const std::string window = found.substr(0, found.find('\n'));
            if (window.empty())
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                continue;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            outputOf("timeout 5 xdotool windowfocus --sync " + window + " key Return 2>/dev/null");
            m_answered = true;
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_answered{false};
    std::thread m_thread;
};

class HostilePreferences : public ::testing::TestWithParam<HostilePrefs>
{
};
} // namespace

TEST_P(HostilePreferences, ShowTheMessageAndEndTheProgramWithNonZeroStatus)
{
    testfiles::TempDir dir;
    const std::string app = dir.file("app");
    const std::string work = dir.file("work");
    const std::string folder = dir.file(GetParam().userFile ? "user" : "machine") + "/Quenlor Corporation";
    ASSERT_TRUE(std::filesystem::create_directories(app));
    ASSERT_TRUE(std::filesystem::create_directories(work));
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    std::filesystem::copy_file(KP_WIZARD_EXECUTABLE, app + "/nestrel-setup");
    testfiles::writeFile(app + "/settings.ini", "[Debug]\nLoggingLevel=1\n");
    const std::string file = folder + "/prefs.xml";
    testfiles::writeFile(file, GetParam().content);

    std::vector<std::string> env =
        testfiles::environmentWithout({"HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "LANGUAGE", "LC_ALL"});
    env.push_back("HOME=" + dir.path());
    env.push_back("XDG_CONFIG_HOME=" + dir.file("user"));
    env.push_back("XDG_CONFIG_DIRS=" + dir.file("machine"));
    const int workFolder = ::open(work.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(workFolder, 0);

    MessageAnswerer answerer;
    const testfiles::ChildResult child = testfiles::runChild({app + "/nestrel-setup"}, env, workFolder);
    answerer.stop();
    ::close(workFolder);

    ASSERT_FALSE(child.killedByHangGuard()) << "hung: " << child.output;
    ASSERT_TRUE(child.exited()) << "status " << child.status << ": " << child.output;
    EXPECT_NE(child.exitCode(), 0);
    EXPECT_TRUE(answerer.answered()) << "no message showed: " << child.output;
    const std::string log = testfiles::readFile(work + "/Log.txt");
    EXPECT_NE(log.find("Preferences file " + file + " cannot be loaded: " + GetParam().error + "\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(testfiles::readFile(file), GetParam().content);
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostilePreferences,
    ::testing::Values(
        HostilePrefs{"MachineStrayEndTags", false, hostile::strayEndTags(50000),
                     "Error document holds more than 2048 '<' characters. (line 1, column 8193)"},
        HostilePrefs{"UserNamesFrom0x7F", true, hostile::namesFrom0x7F(50000),
                     "Error document holds more than 2048 '<' characters. (line 1, column 6145)"},
        HostilePrefs{"UserNamesFrom0x7FWithinTheCount", true, hostile::namesFrom0x7F(2048),
                     "Error document nested deeper than 256 levels. (line 1, column 769)"},
        HostilePrefs{"MachineLeadByteBeforeAnEndTag", false, hostile::leadByteBeforeAnEndTag(50000),
                     "Error document holds more than 2048 '<' characters. (line 1, column 7187)"},
        HostilePrefs{"UserLeadByteBeforeAQuote", true, hostile::leadByteBeforeAQuote(100000),
                     "Error document holds more than 2048 '<' characters. (line 1, column 6172)"},
        HostilePrefs{"MachineHundredThousandAttributes", false, hostile::withAttributes(100000),
                     "Error document holds more than 2048 '=' characters. (line 1, column 16395)"}),
    [](const ::testing::TestParamInfo<HostilePrefs>& info) { return std::string(info.param.name); });
