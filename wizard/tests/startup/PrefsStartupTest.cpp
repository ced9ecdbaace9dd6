// Start-up with a preference file that exists but cannot be loaded: one
// message naming the file, no facade, and the file left for the user.
#include "wizard/StashwellApp.h"

#include "common/framework/MVC/facade/Facade.h"
#include "common/kpStringLoader.h"
#include "common/linux/SystemAlert.h"
#include "wizard/framework/mvc/facade/ApplicationFacade.h"

#include "common/tests/registry/PreferenceFolders.h"

#include <gtest/gtest.h>

#include <wx/msgdlg.h>

#include <vector>

namespace
{
const char kBroken[] = "<?xml version=\"1.0\" ?>\n<Root>\n<Key Name=\"x\">\n</Root>\n";

class UnreadablePreferences : public ::testing::TestWithParam<bool>
{
protected:
    UnreadablePreferences()
    {
        SetSystemAlertResponder([this](const SystemAlert& alert) {
            alerts.push_back(alert);
            return 0;
        });
    }
    ~UnreadablePreferences() override { SetSystemAlertResponder(nullptr); }

    testfiles::PreferenceFolders folders;
    std::vector<SystemAlert> alerts;
};

class StartupUnderTest : public StashwellApp
{
public:
    using StashwellApp::m_facade;
};
}

TEST_P(UnreadablePreferences, StopStartUpWithOneMessageNamingTheFile)
{
    const bool userFile = GetParam();
    const std::string path = userFile ? folders.userFile() : folders.machineFile();
    ::mkdir((userFile ? folders.dir().path() + "/user" : folders.dir().path() + "/machine").c_str(), 0700);
    ::mkdir((userFile ? folders.userFolder() : folders.machineFolder()).c_str(), 0755);
    testfiles::writeFile(path, kBroken);

    StartupUnderTest app;
    EXPECT_FALSE(app.OnInit());

    ASSERT_EQ(alerts.size(), 1u);
    const wxString expected = kpStringLoader::FormatString("IDS_PREFS_UNREADABLE", wxString::FromUTF8(path.c_str()),
                                                           wxString("Error reading end tag. (line 4, column 1)"));
    EXPECT_EQ(alerts[0].text, expected);
    if (kpStringLoader::LoadString("IDS_PREFS_UNREADABLE").Contains("%s"))
    {
        EXPECT_TRUE(alerts[0].text.Contains(wxString::FromUTF8(path.c_str()))) << alerts[0].text;
    }
    EXPECT_EQ(alerts[0].title, wxMessageBoxCaptionStr);
    EXPECT_EQ(alerts[0].level, SystemAlert::Stop);
    EXPECT_TRUE(alerts[0].alternateButton.empty());

    EXPECT_EQ(testfiles::readFile(path), kBroken);
    EXPECT_EQ(app.m_facade, nullptr);
    EXPECT_EQ(Facade::getInstance(ApplicationFacade::key), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadablePreferences, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "User" : "Machine");
                         });
