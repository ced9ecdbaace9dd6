/*
 * Drives the wizard's pages through the mediator with the network left out: a process-wide
 * Environment registers a facade, proxies and a TestMediator over a fixed server table and stored
 * preferences, and each WizardTest builds a fresh wizard and pages on that mediator. Tests click
 * buttons and fire combo and checkbox events by hand, and answer outstanding requests by sending
 * the result notifications on the facade. Alerts are captured through the system-alert responder,
 * which returns the fixture's answer field instead of showing a dialog. Because the login page
 * fills its lists once per process, the first test defined here must be the first to show one.
 */
#include "wizard/ConfigurationPage.h"
#include "wizard/FinishPage.h"
#include "wizard/LoginPage.h"
#include "wizard/WelcomePage.h"
#include "wizard/XMLParser.h"
#include "wizard/framework/mvc/DTO/StashwellDTO.h"
#include "wizard/framework/mvc/DTO/UserCredentialsDTO.h"
#include "wizard/framework/mvc/facade/ApplicationFacade.h"
#include "wizard/framework/mvc/mediator/WizardMediator.h"
#include "wizard/framework/mvc/proxy/DiscoveryProxy.h"
#include "wizard/framework/mvc/proxy/NestrelProxy.h"
#include "wizard/framework/mvc/proxy/UserProxy.h"
#include "wizard/tests/pages/PageProxies.h"

#include "common/QuenlorException.h"
#include "common/kpBMPBundledFileHandler.h"
#include "common/kpPNGBundledFileHandler.h"
#include "common/kpPreferences.h"
#include "common/kpUtility.h"
#include "common/linux/SystemAlert.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/wizard.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// The proxies as start-up registers them, without the network search and
// the worker thread: requests only set the flag, and the tests answer them
// by sending the results on the facade, as the relay does.
class QuietNestrelProxy : public NestrelProxy
{
public:
    // Empty, so the base class's registration work is skipped; BackgroundTaskRunning is then only
    // the flag the tests read and reset.
    void onRegister() override {}
};

using pagetest::TestApplicationFacade;
using pagetest::TestDiscoveryProxy;
using pagetest::TestUserProxy;

// Makes the mediator's protected creation methods and page pointers public so the fixture can
// build the wizard without running it.
class TestMediator : public WizardMediator
{
public:
    using WizardMediator::CreatePages;
    using WizardMediator::CreateWizard;
    using WizardMediator::m_configurationPage;
    using WizardMediator::m_finishPage;
    using WizardMediator::m_loginPage;
    using WizardMediator::m_welcomePage;
    using WizardMediator::m_wizard;
};

CServerInfo::CServer server(unsigned a, unsigned b, unsigned c, unsigned d, const char* host,
                            CServerInfo::CServer::InstallState state)
{
    CServerInfo::CServer record;
    record.ip = (a << 24) | (b << 16) | (c << 8) | d;
    std::snprintf(record.address, sizeof record.address, "%u.%u.%u.%u", a, b, c, d);
    std::snprintf(record.hostName, sizeof record.hostName, "%s", host);
    record.installState = state;
    return record;
}

// One user-interface facade for the process, as in the program.
struct Environment
{
    // Built once and never deleted, so the facade and its proxies outlive every test and wizard,
    // as they live for the whole program.
    Environment()
    {
        // As StashwellApp::Initialize registers them.
        wxImage::AddHandler(new wxPNGHandler);
        wxBitmap::AddHandler(new kpBMPBundledFileHandler);
        wxBitmap::AddHandler(new kpPNGBundledFileHandler);

        facade = new TestApplicationFacade();
        discovery = new TestDiscoveryProxy();
        discovery->initialize(ApplicationFacade::key);
        facade->registerProxy(discovery);
        nestrel = new QuietNestrelProxy();
        nestrel->initialize(ApplicationFacade::key);
        facade->registerProxy(nestrel);
        users = new TestUserProxy();
        users->initialize(ApplicationFacade::key);
        facade->registerProxy(users);
        mediator = new TestMediator();
        facade->registerMediator(mediator);

        using State = CServerInfo::CServer::InstallState;
        // Two configured servers and one only installed; the login page is expected to list nas3
        // then nas20 and to leave fresh out.
        auto& map = discovery->servers();
        for (const auto& record : {server(10, 0, 0, 20, "nas20.home", State::kConfigured),
                                   server(10, 0, 0, 3, "nas3.home", State::kConfigured),
                                   server(10, 0, 0, 9, "fresh.home", State::kInstalled)})
            map[record.ip] = record;
        // The preferred server; the login page is expected to append its first label, office, to
        // the list and select it.
        discovery->preferences.SetStringValue("subdomain", "office.example.com");
        users->preferences.SetMultiStringValue("UserList", {"alice", "bob"});
        users->preferences.SetStringValue("username", "carol");
        // Stored under office and carol, the preferred server and user, so the first login page is
        // expected to show this password.
        kpUtility::StorePassword("office", "carol", "s3cret1");
    }

    TestApplicationFacade* facade;
    TestDiscoveryProxy* discovery;
    QuietNestrelProxy* nestrel;
    TestUserProxy* users;
    TestMediator* mediator;
};

Environment& environment()
{
    // A function-local static, so the Environment is built on the first fixture's construction,
    // after the toolkit has started.
    static Environment* instance = new Environment();
    return *instance;
}

class WizardTest : public ::testing::Test
{
protected:
    // Each test gets a new wizard, but the shared mediator and proxies keep their state across
    // tests.
    WizardTest() : env(environment()), mediator(*env.mediator)
    {
        SetSystemAlertResponder([this](const SystemAlert& alert) {
            alerts.push_back(alert);
            return answer;
        });
        mediator.m_wizard = mediator.CreateWizard();
        mediator.CreatePages(mediator.m_wizard);
        wizard = mediator.m_wizard;
        // Clears a flag a previous test may have left set by a request it never answered.
        env.nestrel->BackgroundTaskRunning(false);
        // RunWizard without its modal loop: the tests drive the pages.
        wizard->ShowPage(mediator.m_welcomePage, true);
        wizard->Show();
    }

    // Undoes the constructor in reverse: alerts go back to the real responder, any busy cursors
    // left by an unanswered request are ended one level at a time, and the wizard is destroyed.
    ~WizardTest() override
    {
        SetSystemAlertResponder(nullptr);
        while (wxIsBusy())
            wxEndBusyCursor();
        wizard->Destroy();
        mediator.m_wizard = nullptr;
        // Destroy on a top-level window only queues its deletion; processing pending events
        // completes it before the next test builds its own wizard.
        wxTheApp->ProcessPendingEvents();
        std::remove(companionLog().c_str());
    }

    template <class T = wxWindow>
    T* find(const char* name)
    {
        return dynamic_cast<T*>(wxWindow::FindWindowByName(name, wizard));
    }
    wxWindow* button(int id) { return wxWindow::FindWindowById(id, wizard); }

    // A click on the wizard's button, refused when the button is disabled.
    void press(int id)
    {
        wxWindow* target = button(id);
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(target->IsEnabled()) << "button " << id << " is disabled";
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(target);
        target->GetEventHandler()->ProcessEvent(click);
    }

    // SetValue, unlike ChangeValue, emits the text event, so pages react as if the user had typed.
    void type(const char* name, const wxString& text) { find<wxTextCtrl>(name)->SetValue(text); }

    // SetSelection emits no event, so the selection event is built and sent by hand with the new
    // index.
    void choose(const char* comboName, const wxString& entry)
    {
        auto* box = find<wxComboBox>(comboName);
        box->SetSelection(box->FindString(entry));
        wxCommandEvent selected(wxEVT_COMBOBOX, box->GetId());
        selected.SetEventObject(box);
        selected.SetInt(box->GetSelection());
        box->GetEventHandler()->ProcessEvent(selected);
    }

    void send(const std::string& name, const void* param1, const void* param2 = nullptr)
    {
        env.facade->sendNotification(name, param1, param2);
    }

    // Welcome -> login, with the fields typed in, then Next: the login request.
    void requestLogin()
    {
        press(wxID_FORWARD);
        ASSERT_EQ(wizard->GetCurrentPage(), mediator.m_loginPage);
        find<wxComboBox>("nestrelNameComboBox")->SetValue("nas3");
        find<wxComboBox>("userNameComboBox")->SetValue("dave");
        type("passwordTextCtrl", "login-pw");
        press(wxID_FORWARD);
    }

    // An administrator's success answer without the backup flag is expected to lead to the
    // configuration page.
    void toConfigurationPage()
    {
        requestLogin();
        auto* dto = new StashwellDTO();
        dto->userIsAdmin = true;
        send("AuthenticationSuccess", dto);
        ASSERT_EQ(wizard->GetCurrentPage(), mediator.m_configurationPage);
    }

    // Starts the backup request with a valid password, backup1, and answers it as enabled.
    void toFinishPage()
    {
        toConfigurationPage();
        type("backupPasswordTextCtrl", "backup1");
        type("confirmPasswordTextCtrl", "backup1");
        press(wxID_FORWARD);
        auto* answer = new StashwellDTO();
        answer->stashwellEnabled = true;
        send("StashwellSuccess", answer);
        ASSERT_EQ(wizard->GetCurrentPage(), mediator.m_finishPage);
    }

    static std::string companionLog() { return testfiles::executableDirectory() + "companion-started.log"; }

    Environment& env;
    TestMediator& mediator;
    wxWizard* wizard = nullptr;
    std::vector<SystemAlert> alerts;
    // Returned by the responder for every alert; set to 1 to answer No.
    int answer = 0; // the default button: OK, or Yes
};
}

// First in this file: the first showing of a login page in the process.
TEST_F(WizardTest, LoginPageOffersServersAndUsersOnceWithThePreferredOnesAndTheStoredPassword)
{
    // Relies on this test running first in the file, since the lists are filled only on the
    // process's first login page.
    press(wxID_FORWARD);
    ASSERT_EQ(wizard->GetCurrentPage(), mediator.m_loginPage);

    auto* servers = find<wxComboBox>("nestrelNameComboBox");
    auto* users = find<wxComboBox>("userNameComboBox");
    // Configured servers only, in address order; the preferred one appended.
    ASSERT_EQ(servers->GetCount(), 3u);
    EXPECT_EQ(servers->GetString(0), "nas3");
    EXPECT_EQ(servers->GetString(1), "nas20");
    EXPECT_EQ(servers->GetString(2), "office");
    EXPECT_EQ(servers->GetValue(), "office");
    ASSERT_EQ(users->GetCount(), 3u);
    EXPECT_EQ(users->GetString(2), "carol");
    EXPECT_EQ(users->GetValue(), "carol");
    EXPECT_EQ(find<wxTextCtrl>("passwordTextCtrl")->GetValue(), "s3cret1");
    EXPECT_TRUE(button(wxID_FORWARD)->IsEnabled());

    // A server with no password stored for carol empties the field.
    choose("nestrelNameComboBox", "nas20");
    EXPECT_EQ(find<wxTextCtrl>("passwordTextCtrl")->GetValue(), "");
    EXPECT_FALSE(button(wxID_FORWARD)->IsEnabled());
    type("passwordTextCtrl", "x");
    EXPECT_TRUE(button(wxID_FORWARD)->IsEnabled());
    type("passwordTextCtrl", "");
    EXPECT_FALSE(button(wxID_FORWARD)->IsEnabled());

    // Back and forward again: the lists are neither refilled nor doubled.
    press(wxID_BACKWARD);
    EXPECT_TRUE(button(wxID_FORWARD)->IsEnabled());
    press(wxID_FORWARD);
    EXPECT_EQ(servers->GetCount(), 3u);
    EXPECT_EQ(users->GetCount(), 3u);
    EXPECT_FALSE(button(wxID_FORWARD)->IsEnabled());
}

TEST_F(WizardTest, LaterLoginPagesOfTheProcessAreNotFilledAgain)
{
    // Some login page of the process has been shown before this one.
    {
        // Its login page consumes the once-per-process filling, so the fixture's wizard then shows
        // empty lists.
        wxWizard* earlier = mediator.CreateWizard();
        auto* page = new LoginPage(earlier);
        earlier->ShowPage(page, true);
        earlier->Destroy();
    }
    press(wxID_FORWARD);
    EXPECT_EQ(find<wxComboBox>("nestrelNameComboBox")->GetCount(), 0u);
    EXPECT_EQ(find<wxComboBox>("userNameComboBox")->GetCount(), 0u);
}

TEST_F(WizardTest, WizardShowsThePackageImage)
{
    // Looks it up by name first, then falls back to the wizard's first static-bitmap child.
    auto* image = dynamic_cast<wxStaticBitmap*>(wxWindow::FindWindowByName("staticBitmap", wizard));
    wxStaticBitmap* found = image;
    if (found == nullptr)
    {
        for (wxWindow* child : wizard->GetChildren())
            if ((found = dynamic_cast<wxStaticBitmap*>(child)) != nullptr)
                break;
    }
    ASSERT_NE(found, nullptr);
    // The packaged English wizard image, the same file whose width BitmapTest checks.
    EXPECT_EQ(found->GetBitmap().GetWidth(), 150);
    EXPECT_EQ(found->GetBitmap().GetHeight(), 300);
}

TEST_F(WizardTest, WelcomePageLabelsTheButtonsAndTheWizardKeepsTheForwardLabel)
{
    // Labels are expected as their resource keys, not as translated texts.
    EXPECT_EQ(button(wxID_FORWARD)->GetLabel(), "IDS_WIZ_NEXT");
    EXPECT_EQ(button(wxID_BACKWARD)->GetLabel(), "IDS_WIZ_BACK");
    EXPECT_EQ(button(wxID_CANCEL)->GetLabel(), "IDS_WIZ_CANCEL");
    toFinishPage();
    EXPECT_EQ(button(wxID_FORWARD)->GetLabel(), "IDS_WIZ_FINISH");
    press(wxID_BACKWARD);
    EXPECT_EQ(button(wxID_FORWARD)->GetLabel(), "IDS_WIZ_NEXT");
}

TEST_F(WizardTest, NextOnTheLoginPageStartsOneRequestAndWaits)
{
    requestLogin();
    EXPECT_EQ(wizard->GetCurrentPage(), mediator.m_loginPage);
    EXPECT_TRUE(env.nestrel->BackgroundTaskRunning());
    // A request in progress shows a busy cursor and disables the whole wizard until its result
    // arrives.
    EXPECT_TRUE(wxIsBusy());
    EXPECT_FALSE(wizard->IsEnabled());
}

TEST_F(WizardTest, AdministratorLoginSavesTheCredentialsAndMovesToTheConfigurationPage)
{
    toConfigurationPage();
    EXPECT_FALSE(env.nestrel->BackgroundTaskRunning());
    EXPECT_FALSE(wxIsBusy());
    EXPECT_TRUE(wizard->IsEnabled());
    const auto list = env.users->preferences.GetMultiStringValue("UserList");
    // The new user is appended to the saved list.
    EXPECT_EQ(list.back(), "dave");
    EXPECT_EQ(env.users->preferences.GetStringValue("username"), "dave");
    EXPECT_EQ(env.users->preferences.GetStringValue("subdomain"), "nas3");
    wxString stored;
    kpUtility::FetchPassword("nas3", "dave", stored);
    EXPECT_EQ(stored, "login-pw");
    EXPECT_TRUE(alerts.empty());
    // Back from the configuration page leads to the login page, no request.
    press(wxID_BACKWARD);
    EXPECT_EQ(wizard->GetCurrentPage(), mediator.m_loginPage);
    EXPECT_FALSE(env.nestrel->BackgroundTaskRunning());
}

TEST_F(WizardTest, BackupAlreadyOnSkipsToTheFinishPageAndBackLeadsToTheLoginPage)
{
    requestLogin();
    // Backup already enabled goes straight to the finish page, and Back returns to the login page.
    auto* dto = new StashwellDTO();
    dto->userIsAdmin = true;
    dto->stashwellEnabled = true;
    send("AuthenticationSuccess", dto);
    ASSERT_EQ(wizard->GetCurrentPage(), mediator.m_finishPage);
    EXPECT_FALSE(env.nestrel->BackgroundTaskRunning());
    press(wxID_BACKWARD);
    EXPECT_EQ(wizard->GetCurrentPage(), mediator.m_loginPage);
    EXPECT_FALSE(testfiles::exists(companionLog()));
}

TEST_F(WizardTest, BackFromTheFinishPageLeadsToTheConfigurationPage)
{
    toFinishPage();
    press(wxID_BACKWARD);
    EXPECT_EQ(wizard->GetCurrentPage(), mediator.m_configurationPage);
    EXPECT_FALSE(testfiles::exists(companionLog()));
}

TEST_F(WizardTest, NonAdministratorStaysOnTheLoginPageAndMayTryAgain)
{
    requestLogin();
    // An empty StashwellDTO has userIsAdmin false, so the login is refused with an alert.
    send("AuthenticationSuccess", new StashwellDTO());
    EXPECT_EQ(wizard->GetCurrentPage(), mediator.m_loginPage);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].text, "IDS_ADMIN_USER_REQUIRED");
    EXPECT_FALSE(env.nestrel->BackgroundTaskRunning());
    EXPECT_TRUE(wizard->IsEnabled());
    EXPECT_FALSE(wxIsBusy());
    // The refusal cleared the flag, so Next starts a new request.
    press(wxID_FORWARD);
    EXPECT_TRUE(env.nestrel->BackgroundTaskRunning());
    EXPECT_EQ(wizard->GetCurrentPage(), mediator.m_loginPage);
}

namespace
{
// One row: the result notification name, whether an error is sent, the error's type and native
// code, the URL passed as the second parameter, and the text the alert must carry.
struct FailureCase
{
    const char* result;
    bool hasError;
    QuenlorException::ErrorType type;
    int nativeCode;
    const char* url;
    const char* message;
};

class FailureFixture : public WizardTest
{
protected:
    // The request whose failure is the result's, outstanding on its page.
    void startRequestFor(const std::string& result)
    {
        // A login failure only needs the login request outstanding; a backup failure first needs a
        // successful login and a valid backup password.
        if (result == "AuthenticationFailure")
            return requestLogin();
        toConfigurationPage();
        type("backupPasswordTextCtrl", "backup1");
        type("confirmPasswordTextCtrl", "backup1");
        press(wxID_FORWARD);
    }

    // Sends the result and expects exactly one message, the wizard ready again.
    void expectShown(const char* result, const QuenlorException* error, const char* url, const wxString& message)
    {
        EXPECT_TRUE(env.nestrel->BackgroundTaskRunning());
        // Captured before the send, since a failure must leave the wizard on the page that made
        // the request.
        wxWizardPage* page = wizard->GetCurrentPage();
        send(result, error, url);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].text, message);
        EXPECT_EQ(alerts[0].title, wxMessageBoxCaptionStr);
        EXPECT_EQ(wizard->GetCurrentPage(), page);
        EXPECT_FALSE(env.nestrel->BackgroundTaskRunning());
        EXPECT_TRUE(wizard->IsEnabled());
        EXPECT_FALSE(wxIsBusy());
    }
};

class FailureMessageTest : public FailureFixture, public ::testing::WithParamInterface<FailureCase>
{
};
}

TEST_P(FailureMessageTest, ShowsItsMessageAndLeavesTheWizardReady)
{
    const FailureCase& c = GetParam();
    startRequestFor(c.result);
    // Types below InternalErrorStart take the native code; the others are built with only an empty
    // text. With hasError false no error is sent at all.
    const auto* error =
        c.hasError ? (c.type < QuenlorException::InternalErrorStart ? new QuenlorException(c.type, c.nativeCode, "failed")
                                                                     : new QuenlorException(c.type, ""))
                   : nullptr;
    expectShown(c.result, error, c.url, c.message);
}

using Q = QuenlorException;

// Where no specific text applies, rows expect the code plus 500 as the key: HTTP 401 gives 901,
// curl 77 gives 577, CantGetRoot with 0 gives 500.
INSTANTIATE_TEST_SUITE_P(
    Failures, FailureMessageTest,
    ::testing::Values(
        FailureCase{"AuthenticationFailure", false, Q::HTTPError, 0, nullptr, "IDS_UNEXPECTED_ERROR_OCCURED"},
        FailureCase{"AuthenticationFailure", true, Q::ResponseExceptionError, 3, "", "cannot parse at [settings.example]"},
        FailureCase{"AuthenticationFailure", true, Q::CurlError, 4, "https://nas3.example/", "not reached [https://nas3.example/]"},
        FailureCase{"AuthenticationFailure", true, Q::CurlError, 5, "", "invalid parameter at [settings.example]"},
        FailureCase{"AuthenticationFailure", true, Q::CurlError, 7, "https://b/", "communication error [https://b/]"},
        // No server's address known yet: the login service itself was not
        // reached, at the domain settings.ini gives (here its default).
        FailureCase{"AuthenticationFailure", true, Q::CurlError, 7, "", "service not reached [nestrel.com]"},
        FailureCase{"AuthenticationFailure", true, Q::CurlError, 4, "", "service not reached [nestrel.com]"},
        FailureCase{"AuthenticationFailure", true, Q::HTTPError, 401, "", "901"},
        FailureCase{"AuthenticationFailure", true, Q::CantGetRoot, 0, "", "500"},
        // An answer the XML library could not read says so, whatever other
        // failure shares its number.
        FailureCase{"AuthenticationFailure", true, Q::XMLParserError, 1, "", "answer unreadable [1]"},
        FailureCase{"AuthenticationFailure", true, Q::XMLParserError, 3, "", "answer unreadable [3]"},
        FailureCase{"AuthenticationFailure", true, Q::XMLParserError, 7, "", "answer unreadable [7]"},
        FailureCase{"AuthenticationFailure", true, Q::XMLParserError, 77, "https://b/", "answer unreadable [77]"},
        FailureCase{"AuthenticationFailure", true, Q::XMLSchemaError, 1, "", "answer unreadable [1]"},
        FailureCase{"AuthenticationFailure", true, Q::CurlError, 77, "https://b/", "577"},
        FailureCase{"AuthenticationFailure", true, Q::ResponseExceptionError, 76, "https://b/", "576"},
        FailureCase{"StashwellFailure", false, Q::HTTPError, 0, nullptr, "IDS_UNEXPECTED_ERROR_OCCURED"},
        FailureCase{"StashwellFailure", true, Q::HTTPError, 3, nullptr, "503"},
        FailureCase{"StashwellFailure", true, Q::CurlError, 7, nullptr, "507"},
        FailureCase{"StashwellFailure", true, Q::XMLParserError, 76, nullptr, "server answer unreadable [76]"},
        FailureCase{"StashwellFailure", true, Q::XMLParserError, 7, nullptr, "server answer unreadable [7]"},
        FailureCase{"StashwellFailure", true, Q::CurlError, 76, nullptr, "576"}));

namespace
{
// A peer's error code as its answer gives it, and the key shown for it.
struct PeerCodeCase
{
    const char* code;
    const char* key;
};

class PeerCodeMessageTest : public FailureFixture,
                            public ::testing::WithParamInterface<std::tuple<const char*, PeerCodeCase>>
{
protected:
    // The error of an answer carrying the code, as the reply parser raises it.
    static const QuenlorException* errorOf(const std::string& code)
    {
        // The parser signals the answer's error code by throwing; an answer that parses without
        // throwing fails the test.
        try
        {
            XMLParser parser;
            bool enabled = false;
            parser.parseFetchStashwellURL("<response code=\"" + code + "\" description=\"d\"/>", enabled);
        }
        catch (const QuenlorException& e)
        {
            // Cloned because the caught exception ends with the catch block, and the notification
            // needs an error that outlives it.
            return e.clone();
        }
        ADD_FAILURE() << "no error for the code " << code;
        return nullptr;
    }
};
}

// The key is the code plus 500, worked out without overflow, for both
// requests; the reply parser clamps codes beyond int.
TEST_P(PeerCodeMessageTest, ShowsTheKeyOfTheCodePlus500)
{
    // Combine runs every code row for both the login and the backup failure.
    const char* result = std::get<0>(GetParam());
    const PeerCodeCase& row = std::get<1>(GetParam());
    startRequestFor(result);
    expectShown(result, errorOf(row.code), "https://b/", row.key);
}

// 2147483147 plus 500 is exactly INT_MAX, and 2147483148 gives 2147483648, one past it, so the sum
// must be formed in a wider type. A code of 99999999999999999999 is clamped to 2147483647 and
// gives 2147484147; the negative rows mirror this at INT_MIN.
INSTANTIATE_TEST_SUITE_P(
    Codes, PeerCodeMessageTest,
    ::testing::Combine(::testing::Values("AuthenticationFailure", "StashwellFailure"),
                       ::testing::Values(PeerCodeCase{" 0", "500"}, PeerCodeCase{"1001", "1501"},
                                         PeerCodeCase{"2003", "2503"}, PeerCodeCase{"-3", "497"},
                                         PeerCodeCase{"2147483147", "2147483647"},
                                         PeerCodeCase{"2147483148", "2147483648"},
                                         PeerCodeCase{"2147483647", "2147484147"},
                                         PeerCodeCase{"99999999999999999999", "2147484147"},
                                         PeerCodeCase{"-2147483648", "-2147483148"},
                                         PeerCodeCase{"-99999999999999999999", "-2147483148"})));

TEST_F(WizardTest, BackupAnsweredAsStillOffIsReportedAndThePageStays)
{
    toConfigurationPage();
    type("backupPasswordTextCtrl", "backup1");
    type("confirmPasswordTextCtrl", "backup1");
    press(wxID_FORWARD);
    // An empty DTO has stashwellEnabled false, which counts as the backup still being off.
    send("StashwellSuccess", new StashwellDTO());
    EXPECT_EQ(wizard->GetCurrentPage(), mediator.m_configurationPage);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].text, "IDS_BACKUP_NOT_ENABLED");
    EXPECT_FALSE(env.nestrel->BackgroundTaskRunning());
    EXPECT_TRUE(wizard->IsEnabled());
    EXPECT_FALSE(wxIsBusy());
}

namespace
{
// Rules are checked in order, the first broken one reported: mismatch, then at least 6 characters,
// then at least one digit.
struct PasswordCase
{
    const char* password;
    const char* confirmation;
    const char* message; // empty: the rules pass and the request starts
};

class PasswordRuleTest : public WizardTest, public ::testing::WithParamInterface<PasswordCase>
{
};
}

// Each refused row must keep the typed password in its field, so the user can correct it.
TEST_P(PasswordRuleTest, FirstBrokenRuleIsReportedOrTheRequestStarts)
{
    const PasswordCase& c = GetParam();
    toConfigurationPage();
    type("backupPasswordTextCtrl", wxString::FromUTF8(c.password));
    type("confirmPasswordTextCtrl", wxString::FromUTF8(c.confirmation));
    press(wxID_FORWARD);

    EXPECT_EQ(wizard->GetCurrentPage(), mediator.m_configurationPage);
    if (*c.message != '\0')
    {
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].text, c.message);
        EXPECT_FALSE(env.nestrel->BackgroundTaskRunning());
        EXPECT_FALSE(wxIsBusy());
        EXPECT_TRUE(wizard->IsEnabled());
        EXPECT_EQ(find<wxTextCtrl>("backupPasswordTextCtrl")->GetValue(), wxString::FromUTF8(c.password));
    }
    else
    {
        EXPECT_TRUE(alerts.empty());
        EXPECT_TRUE(env.nestrel->BackgroundTaskRunning());
        EXPECT_TRUE(wxIsBusy());
        EXPECT_FALSE(wizard->IsEnabled());
    }
}

// abc1 against abd1 is both short and mismatched and reports the mismatch, so matching is checked
// first. abc12 has 5 characters and fails the length rule. The accented word has no digit and
// reports that. abcde1, exactly 6 characters with a digit, passes.
INSTANTIATE_TEST_SUITE_P(Rules, PasswordRuleTest,
                         ::testing::Values(PasswordCase{"abc1", "abd1", "IDS_PASSWORD_DONT_MATCH"},
                                           PasswordCase{"abcdef1", "abcdef2", "IDS_PASSWORD_DONT_MATCH"},
                                           PasswordCase{"abc12", "abc12", "IDS_PASSWORD_MUST_HAVE_6_CHARS"},
                                           PasswordCase{"", "", "IDS_PASSWORD_MUST_HAVE_6_CHARS"},
                                           PasswordCase{"abcdefgh", "abcdefgh", "IDS_PASSWORD_MUST_HAVE_1_DIGIT"},
                                           PasswordCase{"\xc3\xa9t\xc3\xa9\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9\xc3\xa9t\xc3\xa9",
                                                        "IDS_PASSWORD_MUST_HAVE_1_DIGIT"},
                                           PasswordCase{"abcde1", "abcde1", ""},
                                           PasswordCase{"9abcdefg", "9abcdefg", ""}));

TEST_F(WizardTest, RefusedPasswordThenAValidOneStartsExactlyOneRequest)
{
    toConfigurationPage();
    type("backupPasswordTextCtrl", "short");
    type("confirmPasswordTextCtrl", "short");
    press(wxID_FORWARD);
    EXPECT_FALSE(env.nestrel->BackgroundTaskRunning());
    type("backupPasswordTextCtrl", "longer1");
    type("confirmPasswordTextCtrl", "longer1");
    press(wxID_FORWARD);
    EXPECT_TRUE(env.nestrel->BackgroundTaskRunning());
    EXPECT_FALSE(wizard->IsEnabled());
    // The mediator's own move passes the page while the flag is set.
    auto* answer = new StashwellDTO();
    answer->stashwellEnabled = true;
    send("StashwellSuccess", answer);
    EXPECT_EQ(wizard->GetCurrentPage(), mediator.m_finishPage);
    EXPECT_FALSE(env.nestrel->BackgroundTaskRunning());
    // The one alert is the earlier refusal of the short password; the successful request adds
    // none.
    EXPECT_EQ(alerts.size(), 1u);
}

TEST_F(WizardTest, ClearingTheCheckBoxDisablesTheFieldsAndNext)
{
    toConfigurationPage();
    auto* activate = find<wxCheckBox>("activateCheckBox");
    ASSERT_TRUE(activate->GetValue());
    activate->SetValue(false);
    // SetValue on a checkbox sends no event, so the click is delivered by hand.
    wxCommandEvent clicked(wxEVT_CHECKBOX, ConfigurationPage::ID_ACTIVATE);
    clicked.SetEventObject(activate);
    activate->GetEventHandler()->ProcessEvent(clicked);
    EXPECT_FALSE(find("backupPasswordTextCtrl")->IsEnabled());
    EXPECT_FALSE(find("confirmPasswordTextCtrl")->IsEnabled());
    EXPECT_FALSE(button(wxID_FORWARD)->IsEnabled());

    // Back and forward again: the page keeps its state.
    press(wxID_BACKWARD);
    // Mirrors the mediator's move after a login, made while the request flag is set.
    env.nestrel->BackgroundTaskRunning(true); // the mediator's move, as after a login
    wizard->ShowPage(mediator.m_configurationPage, true);
    env.nestrel->BackgroundTaskRunning(false);
    EXPECT_FALSE(activate->GetValue());
    EXPECT_FALSE(button(wxID_FORWARD)->IsEnabled());

    activate->SetValue(true);
    activate->GetEventHandler()->ProcessEvent(clicked);
    EXPECT_TRUE(find("backupPasswordTextCtrl")->IsEnabled());
    EXPECT_TRUE(find("confirmPasswordTextCtrl")->IsEnabled());
    EXPECT_TRUE(button(wxID_FORWARD)->IsEnabled());
}

TEST_F(WizardTest, CancelOnTheWelcomePageClosesWithoutAQuestion)
{
    // Cancelling from the welcome page closes with no question asked.
    press(wxID_CANCEL);
    EXPECT_TRUE(alerts.empty());
    EXPECT_FALSE(wizard->IsShown());
}

TEST_F(WizardTest, CancelAsksOnTheOtherPagesAndNoKeepsTheWizardOpen)
{
    answer = 1; // No
    press(wxID_FORWARD);
    press(wxID_CANCEL);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].text, "IDS_REALLY_CANCEL");
    EXPECT_EQ(alerts[0].title, "IDS_QUESTION");
    EXPECT_EQ(alerts[0].level, SystemAlert::Caution);
    EXPECT_TRUE(wizard->IsShown());
    EXPECT_EQ(wizard->GetCurrentPage(), mediator.m_loginPage);
}

TEST_F(WizardTest, CancelAnsweredYesOnTheConfigurationAndFinishPagesCloses)
{
    toConfigurationPage();
    // Answers No: the wizard stays open, and the alert still counts.
    answer = 1;
    press(wxID_CANCEL);
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(wizard->IsShown());
    answer = 0;
    type("backupPasswordTextCtrl", "backup1");
    type("confirmPasswordTextCtrl", "backup1");
    press(wxID_FORWARD);
    auto* dto = new StashwellDTO();
    dto->stashwellEnabled = true;
    send("StashwellSuccess", dto);
    ASSERT_EQ(wizard->GetCurrentPage(), mediator.m_finishPage);
    // answer was reset to 0, Yes, so this second question closes the wizard without starting the
    // companion.
    press(wxID_CANCEL);
    EXPECT_EQ(alerts.size(), 2u);
    EXPECT_FALSE(wizard->IsShown());
    EXPECT_FALSE(testfiles::exists(companionLog()));
}

TEST_F(WizardTest, FinishStartsTheCompanionOnceAndCloses)
{
    const std::string companion = testfiles::executableDirectory() + kCompanionApplicationName;
    // The script appends a line to the log beside itself, so exactly one started line proves
    // exactly one launch.
    testfiles::writeFile(companion, "#!/bin/sh\necho started >> \"$(dirname \"$0\")/companion-started.log\"\n");
    ::chmod(companion.c_str(), 0755);
    toFinishPage();
    press(wxID_FORWARD);
    EXPECT_FALSE(wizard->IsShown());
    EXPECT_EQ(testfiles::readFile(companionLog()), "started\n");
    std::remove(companion.c_str());
}

TEST(Users, SavingKeepsAKnownUserOnceAndAddsOneDifferingInCase)
{
    TestUserProxy users;
    users.onRegister();
    users.preferences.SetMultiStringValue("UserList", {"erin"});
    UserCredentialsDTO credentials;
    credentials.nestrelName = "box";
    credentials.username = "erin";
    credentials.password = "pw-erin";
    users.SaveCredentials(credentials);
    // A name already in the list is not added again; the check is case-sensitive, so Erin is added
    // next to erin.
    EXPECT_EQ(users.preferences.GetMultiStringValue("UserList"), (std::list<std::string>{"erin"}));
    credentials.username = "Erin";
    users.SaveCredentials(credentials);
    EXPECT_EQ(users.preferences.GetMultiStringValue("UserList"), (std::list<std::string>{"erin", "Erin"}));
    EXPECT_EQ(users.preferences.GetStringValue("username"), "Erin");
    EXPECT_EQ(users.preferences.GetStringValue("subdomain"), "box");
    wxString stored;
    kpUtility::FetchPassword("box", "erin", stored);
    EXPECT_EQ(stored, "pw-erin");
}

TEST(Companion, MissingCompanionIsNotReported)
{
    testfiles::TempDir dir;
    // A directory without the companion gives -1 and raises no alert.
    EXPECT_EQ(launchCompanionIn(dir.path() + "/"), -1);
}

// No character of the directory can change what runs: no shell sees it.
TEST(Companion, DirectoryIsNeverReadByAShell)
{
    testfiles::TempDir base;
    const std::string marker = "INJECTED";
    // The name holds quotes, command substitutions and a semicolon; if a shell read the path, one
    // of them would create the marker file.
    std::string dir = base.file("a b \"$(touch " + marker + ")\" `touch " + marker + "`; touch " + marker + " '");
    // Pads the name to at least 250 characters, so the path is long as well as full of shell
    // syntax.
    if (dir.size() < 250)
        dir += std::string(250 - dir.size(), 'x');
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    const std::string companion = dir + "/" + kCompanionApplicationName;
    testfiles::writeFile(companion, "#!/bin/sh\nexit 7\n");
    ::chmod(companion.c_str(), 0755);

    // 7 is the script's own exit status, so the script itself ran from this directory.
    EXPECT_EQ(launchCompanionIn(dir + "/"), 7);
    EXPECT_FALSE(testfiles::exists(marker));
    EXPECT_FALSE(testfiles::exists(base.file(marker)));
}
