// The whole toolkit entry with an unreadable preference file: the program
// ends with a non-zero status after its one message.
#include "wizard/StashwellApp.h"

#include "common/linux/SystemAlert.h"

#include "common/tests/registry/PreferenceFolders.h"

#include <gtest/gtest.h>

#include <wx/init.h>

TEST(StartupExit, UnreadablePreferencesEndTheProgramWithNonZeroStatus)
{
    testfiles::PreferenceFolders folders;
    ::mkdir(folders.machineFolder().c_str(), 0755);
    testfiles::writeFile(folders.machineFile(), "");
    int alerts = 0;
    SetSystemAlertResponder([&alerts](const SystemAlert&) {
        ++alerts;
        return 0;
    });

    wxApp::SetInstance(new StashwellApp);
    char name[] = "nestrel-setup";
    char* argv[] = {name, nullptr};
    int argc = 1;
    const int status = wxEntry(argc, argv);
    SetSystemAlertResponder(nullptr);

    EXPECT_NE(status, 0);
    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(testfiles::readFile(folders.machineFile()), "");
}
