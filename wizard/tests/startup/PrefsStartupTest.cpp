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

#include <string>
#include <vector>

namespace
{
// One unloadable preference file. userFile picks the user or the machine folder, and error is the
// loader's message expected inside the alert.
struct BrokenPrefs
{
    const char* name;
    bool userFile;
    std::string content;
    const char* error;
};

std::ostream& operator<<(std::ostream& out, const BrokenPrefs& c)
{
    return out << c.name;
}

// Builds depth nested empty "<a>" elements. For example, 2 gives "<a><a></a></a>", and 300 goes
// past the 256-level limit named in kDeepError.
std::string deeplyNested(int depth)
{
    std::string opening;
    std::string closing;
    for (int i = 0; i < depth; ++i)
    {
        opening += "<a>";
        closing += "</a>";
    }
    return opening + closing;
}

const char kUnclosed[] = "<?xml version=\"1.0\" ?>\n<Root>\n<Key Name=\"x\">\n</Root>\n";
const char kUnclosedError[] = "Error reading end tag. (line 4, column 1)";
// Each "<a>" is three characters long, so the 257th opening tag starts at column 3 × 256 + 1 =
// 769.
const char kDeepError[] = "Error document nested deeper than 256 levels. (line 1, column 769)";

class UnreadablePreferences : public ::testing::TestWithParam<BrokenPrefs>
{
protected:
    // Collects every alert the start-up raises and answers each with 0. The destructor removes the
    // responder again so it does not outlive the test.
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

// Exposes the inherited m_facade so the test can check that start-up created none.
class StartupUnderTest : public StashwellApp
{
public:
    using StashwellApp::m_facade;
};
}

TEST_P(UnreadablePreferences, StopStartUpWithOneMessageNamingTheFile)
{
    const bool userFile = GetParam().userFile;
    const std::string& broken = GetParam().content;
    // The parent folder and then the preference folder are created before the file is written, so
    // the broken file lands where start-up looks.
    const std::string path = userFile ? folders.userFile() : folders.machineFile();
    ::mkdir((userFile ? folders.dir().path() + "/user" : folders.dir().path() + "/machine").c_str(), 0700);
    ::mkdir((userFile ? folders.userFolder() : folders.machineFolder()).c_str(), 0755);
    testfiles::writeFile(path, broken);

    StartupUnderTest app;
    // A false result means start-up stopped at the preference load.
    EXPECT_FALSE(app.OnInit());

    ASSERT_EQ(alerts.size(), 1u);
    // The expected text is built with the same formatter, from the path as UTF-8 and the loader's
    // error.
    const wxString expected = kpStringLoader::FormatString("IDS_PREFS_UNREADABLE", wxString::FromUTF8(path.c_str()),
                                                           wxString(GetParam().error));
    EXPECT_EQ(alerts[0].text, expected);
    // When the loaded template holds a "%s", the path must also appear in the shown text itself. A
    // template without one skips this check.
    if (kpStringLoader::LoadString("IDS_PREFS_UNREADABLE").Contains("%s"))
    {
        EXPECT_TRUE(alerts[0].text.Contains(wxString::FromUTF8(path.c_str()))) << alerts[0].text;
    }
    EXPECT_EQ(alerts[0].title, wxMessageBoxCaptionStr);
    EXPECT_EQ(alerts[0].level, SystemAlert::Stop);
    EXPECT_TRUE(alerts[0].alternateButton.empty());

    // The broken file must be left byte for byte as written, for the user to deal with.
    EXPECT_EQ(testfiles::readFile(path), broken);
    // Neither the application's own pointer nor the facade registry may hold a facade after the
    // refusal.
    EXPECT_EQ(app.m_facade, nullptr);
    EXPECT_EQ(Facade::getInstance(ApplicationFacade::key), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadablePreferences,
    ::testing::Values(BrokenPrefs{"Machine", false, kUnclosed, kUnclosedError},
                      BrokenPrefs{"User", true, kUnclosed, kUnclosedError},
                      BrokenPrefs{"MachineDeeplyNested", false, deeplyNested(300), kDeepError},
                      BrokenPrefs{"UserDeeplyNested", true, deeplyNested(300), kDeepError}),
    [](const ::testing::TestParamInfo<BrokenPrefs>& info) { return std::string(info.param.name); });
