// The real program with a pipe in place of "settings.ini". Its logger reads
// the file before main, where a blocking pipe would stop the program before
// any window. Run without a display, the program ends in the toolkit's
// start-up: that message shows it got past the settings read.
#include "ChildProcess.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

TEST(StartupSettings, PipeAsSettingsFileDoesNotStopTheStart)
{
    testfiles::TempDir dir;
    const std::string program = dir.file("nestrel-setup");
    std::filesystem::copy_file(KP_WIZARD_EXECUTABLE, program);
    ASSERT_EQ(::mkfifo(dir.file("settings.ini").c_str(), 0644), 0);
    const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);

    const testfiles::ChildResult child =
        testfiles::runChild({program}, testfiles::environmentWithout({"DISPLAY", "WAYLAND_DISPLAY"}), folder);
    ::close(folder);

    ASSERT_FALSE(child.killedByHangGuard()) << "hung before main: " << child.output;
    ASSERT_TRUE(child.exited()) << child.status << ": " << child.output;
    EXPECT_NE(child.exitCode(), 0);
    EXPECT_NE(child.output.find("Unable to initialize GTK"), std::string::npos) << child.output;
}
