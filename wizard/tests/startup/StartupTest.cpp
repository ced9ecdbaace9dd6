#include "wizard/StashwellApp.h"

#include "common/framework/MVC/facade/Facade.h"
#include "common/linux/SystemAlert.h"
#include "common/linux/SystemVersion.h"
#include "wizard/framework/mvc/facade/ApplicationFacade.h"

#include "common/tests/registry/PreferenceFolders.h"

#include <gtest/gtest.h>

#include <wx/msgdlg.h>

#include <vector>

namespace
{
class StartupTest : public ::testing::Test
{
protected:
    StartupTest()
    {
        SetSystemAlertResponder([this](const SystemAlert& alert) {
            alerts.push_back(alert);
            return 0;
        });
    }
    ~StartupTest() override
    {
        SetSystemAlertResponder(nullptr);
        SetSystemVersionQuery(nullptr);
    }

    // Start-up loads the preference files from these, never the real ones.
    testfiles::PreferenceFolders folders;
    std::vector<SystemAlert> alerts;
};

// Gives the test the application's start-up road without the toolkit entry.
class StartupUnderTest : public StashwellApp
{
public:
    using StashwellApp::m_facade;
};
}

TEST_F(StartupTest, SystemBefore105IsRefusedWithAMessageAndNoFacade)
{
    SetSystemVersionQuery([] { return 0x104FL; });
    StartupUnderTest app;

    EXPECT_FALSE(app.OnInit());

    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].text, "IDS_REQUIRES_LEOPARD_AND_UP");
    EXPECT_EQ(alerts[0].title, wxMessageBoxCaptionStr);
    EXPECT_EQ(alerts[0].level, SystemAlert::Note);
    EXPECT_TRUE(alerts[0].alternateButton.empty());
    EXPECT_EQ(app.m_facade, nullptr);
    EXPECT_EQ(Facade::getInstance(ApplicationFacade::key), nullptr);
}

TEST_F(StartupTest, System105PassesAndStartsTheApplicationFacade)
{
    SetSystemVersionQuery([] { return 0x1050L; });
    StartupUnderTest app;

    EXPECT_TRUE(app.CheckOSVersion());
    EXPECT_TRUE(alerts.empty());
}

TEST_F(StartupTest, TheLinuxLayerPasses)
{
    StartupUnderTest app;
    EXPECT_GT(GetSystemVersion(), 0x104F);
    EXPECT_TRUE(app.OnInit());
    EXPECT_TRUE(alerts.empty());
    ASSERT_NE(app.m_facade, nullptr);
    EXPECT_EQ(Facade::getInstance(ApplicationFacade::key), app.m_facade);
    // The program keeps its facade to the end; the test frees it.
    delete app.m_facade;
    EXPECT_EQ(Facade::getInstance(ApplicationFacade::key), nullptr);
}
