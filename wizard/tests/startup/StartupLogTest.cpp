// Runs with LoggingLevel=1 beside the executable, so the process-wide
// logger writes "Log.txt" in the working directory from before main.
#include "wizard/StashwellApp.h"

#include "common/linux/SystemVersion.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

TEST(StartupLog, VersionLineIsFollowedByAnEmptyLine)
{
    SetSystemVersionQuery([] { return 0x1058L; });
    StashwellApp app;
    EXPECT_TRUE(app.CheckOSVersion());
    SetSystemVersionQuery(nullptr);

    const std::string text = testfiles::readFile("Log.txt");
    EXPECT_NE(text.find(" OS version is : 1058\n\n"), std::string::npos) << text;
}
