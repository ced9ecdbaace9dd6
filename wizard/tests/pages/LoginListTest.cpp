// The login page's server list in a process of its own: the page fills its
// lists once per process, and here that one filling gets a full table.
#include "wizard/LoginPage.h"
#include "wizard/framework/mvc/DTO/NestrelDTO.h"
#include "wizard/tests/pages/PageProxies.h"

#include "common/kpUtility.h"

#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/textctrl.h>
#include <wx/wizard.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
using pagetest::TestApplicationFacade;
using pagetest::TestDiscoveryProxy;
using pagetest::TestUserProxy;

struct NameCase
{
    const char* announced;
    std::string shown; // UTF-8
};

const std::vector<NameCase> kNames = {
    {"plain.home", "plain"},
    {"caf\xC3\xA9.home", "caf\xC3\xA9"},
    {"b\xFCro.home", "b\xC3\xBCro"},
    {"caf\xC3\xA9-b\xFCro.home", "caf\xC3\xA9-b\xC3\xBCro"},
};

CServerInfo::CServer configured(unsigned int ip, const std::string& host)
{
    CServerInfo::CServer record;
    record.ip = ip;
    std::snprintf(record.address, sizeof record.address, "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 0xFFu,
                  (ip >> 8) & 0xFFu, ip & 0xFFu);
    std::snprintf(record.hostName, sizeof record.hostName, "%s", host.c_str());
    record.installState = CServerInfo::CServer::kConfigured;
    return record;
}
}

// A table as full as a search keeps it, the names of the table above first:
// every entry is offered in address order, each legible, and choosing one
// logs in and saves with the name as shown.
TEST(LoginPageList, FullTableFillsInOrderAndNamesAreUsedAsShown)
{
    // Facade and proxies live until the process ends, as in the program.
    static auto* facade = new TestApplicationFacade();
    static auto* discovery = new TestDiscoveryProxy();
    discovery->initialize(ApplicationFacade::key);
    facade->registerProxy(discovery);
    static auto* users = new TestUserProxy();
    users->initialize(ApplicationFacade::key);
    facade->registerProxy(users);

    std::vector<std::string> expected;
    const unsigned int first = 0x0A000001u; // 10.0.0.1
    for (unsigned int i = 0; i < CServerInfo::kMaxServers; ++i)
    {
        const bool named = i < kNames.size();
        const std::string host = named ? kNames[i].announced : "nas" + std::to_string(i) + ".home";
        discovery->servers()[first + i] = configured(first + i, host);
        expected.push_back(named ? kNames[i].shown : "nas" + std::to_string(i));
    }

    auto* wizard = new wxWizard(nullptr, wxID_ANY, "Login list");
    auto* page = new LoginPage(wizard);
    wizard->ShowPage(page, true);
    auto* servers = dynamic_cast<wxComboBox*>(wxWindow::FindWindowByName("nestrelNameComboBox", wizard));
    ASSERT_NE(servers, nullptr);
    ASSERT_EQ(servers->GetCount(), expected.size());
    for (unsigned int i = 0; i < expected.size(); ++i)
        ASSERT_EQ(servers->GetString(i).utf8_string(), expected[i]) << "entry " << i;

    dynamic_cast<wxComboBox*>(wxWindow::FindWindowByName("userNameComboBox", wizard))->SetValue("erin");
    auto* password = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName("passwordTextCtrl", wizard));
    for (const NameCase& name : kNames)
    {
        SCOPED_TRACE(name.announced);
        const int index = servers->FindString(wxString::FromUTF8(name.shown.c_str()), true);
        ASSERT_NE(index, wxNOT_FOUND);
        servers->SetSelection(index);
        password->SetValue("pw-" + std::to_string(index));

        // What the mediator calls after an administrator login.
        page->SaveCredentials();
        const std::string saved = users->preferences.GetStringValue("subdomain");
        EXPECT_EQ(saved, name.shown);
        wxString stored;
        kpUtility::FetchPassword(wxString::FromUTF8(name.shown.c_str()), "erin", stored);
        EXPECT_EQ(stored, "pw-" + std::to_string(index));

        // The saved name, offered again as the preferred server, is the
        // entry that was chosen.
        discovery->preferences.SetStringValue("subdomain", saved.c_str());
        NestrelDTO prefered;
        discovery->GetPreferedNestrel(prefered);
        EXPECT_EQ(servers->FindString(wxString::FromUTF8(prefered.GetNestrelName().c_str()), true), index);
    }
    wizard->Destroy();
}
