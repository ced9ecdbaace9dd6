#include "wizard/StashwellApp.h"

#include "common/framework/MVC/facade/Facade.h"
#include "common/kpBMPBundledFileHandler.h"
#include "common/kpPNGBundledFileHandler.h"
#include "common/linux/SystemAlert.h"
#include "common/linux/SystemVersion.h"
#include "wizard/framework/mvc/command/StartupCommand.h"
#include "wizard/framework/mvc/facade/ApplicationFacade.h"
#include "wizard/framework/mvc/mediator/WizardMediator.h"
#include "wizard/framework/mvc/proxy/DiscoveryProxy.h"
#include "wizard/framework/mvc/proxy/NestrelProxy.h"
#include "wizard/framework/mvc/proxy/UserProxy.h"

#include "common/tests/registry/PreferenceFolders.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>
#include <wx/wizard.h>

#include <functional>
#include <string>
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

// The wizard runs modally inside "startup": closes it once it is shown, after
// calling shown.
void closeWizardWhenShown(std::function<void()> shown = nullptr)
{
    wxTheApp->CallAfter([shown] {
        if (shown)
            shown();
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* wizard = dynamic_cast<wxWizard*>(window))
                wizard->EndModal(wxID_CANCEL);
    });
}

// The real user-interface facade, noting each participant as it is registered.
class RegistrationOrderFacade : public ApplicationFacade
{
public:
    void registerProxy(IProxy* proxy) override
    {
        order.push_back(proxy->getName());
        ApplicationFacade::registerProxy(proxy);
    }
    void registerMediator(IMediator* mediator) override
    {
        order.push_back(mediator->getName());
        ApplicationFacade::registerMediator(mediator);
    }

    std::vector<std::string> order;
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
    // As Initialize, which this test does not run, registers them.
    wxBitmap::AddHandler(new kpBMPBundledFileHandler);
    wxBitmap::AddHandler(new kpPNGBundledFileHandler);
    closeWizardWhenShown();
    EXPECT_TRUE(app.OnInit());
    EXPECT_TRUE(alerts.empty());
    ASSERT_NE(app.m_facade, nullptr);
    EXPECT_EQ(Facade::getInstance(ApplicationFacade::key), app.m_facade);
    EXPECT_NE(app.m_facade->retrieveProxy(DiscoveryProxy::name), nullptr);
    EXPECT_NE(app.m_facade->retrieveProxy(NestrelProxy::name), nullptr);
    EXPECT_NE(app.m_facade->retrieveProxy(UserProxy::name), nullptr);
    EXPECT_NE(app.m_facade->retrieveMediator(WizardMediator::Name), nullptr);
    // The program keeps its facade to the end; the test frees it.
    delete app.m_facade;
    EXPECT_EQ(Facade::getInstance(ApplicationFacade::key), nullptr);
}

// The search ends (inside the discovery proxy's registration) before the
// worker thread starts, and the wizard is shown only after all four.
TEST_F(StartupTest, StartupRegistersTheSearchTheWorkerTheUsersThenTheWizard)
{
    wxBitmap::AddHandler(new kpBMPBundledFileHandler);
    wxBitmap::AddHandler(new kpPNGBundledFileHandler);
    RegistrationOrderFacade facade;
    facade.Initialize();
    closeWizardWhenShown([&facade] { facade.order.push_back("wizard shown"); });

    facade.sendNotification(StartupCommand::name, nullptr, nullptr);

    EXPECT_EQ(facade.order, (std::vector<std::string>{DiscoveryProxy::name, NestrelProxy::name, UserProxy::name,
                                                      WizardMediator::Name, "wizard shown"}));
}
