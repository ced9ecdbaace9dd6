/*
 * Runs the login page: on first showing it fills the server and user lists from the discovery and
 * user proxies, selects their preferred entries and looks up a stored password for that pair. The
 * forward button is enabled only while the password field holds text; this is checked again on
 * showing, on each list selection and on every text change. Going forward sends the three fields
 * to the server proxy as an authentication request, disables the wizard and vetoes the move; as on
 * the backup page, only a move made while that request runs passes. Each proxy is looked up
 * through the application facade on every use.
 */
#include "wizard/LoginPage.h"

#include "common/framework/MVC/facade/Facade.h"
#include "common/kpMessageBox.h"
#include "common/kpStringLoader.h"
#include "common/kpUtility.h"
#include "wizard/StashwellWizard.h"
#include "wizard/framework/mvc/DTO/NestrelDTO.h"
#include "wizard/framework/mvc/DTO/UserCredentialsDTO.h"
#include "wizard/framework/mvc/DTO/UserDTO.h"
#include "wizard/framework/mvc/facade/ApplicationFacade.h"
#include "wizard/framework/mvc/proxy/DiscoveryProxy.h"
#include "wizard/framework/mvc/proxy/NestrelProxy.h"
#include "wizard/framework/mvc/proxy/SessionProxy.h"
#include "wizard/framework/mvc/proxy/UserProxy.h"

#include <wx/arrstr.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

wxBEGIN_EVENT_TABLE(LoginPage, wxWizardPageSimple)
    EVT_WIZARD_PAGE_CHANGING(wxID_ANY, LoginPage::OnWizardPageChanging)
    EVT_WIZARD_PAGE_CHANGED(wxID_ANY, LoginPage::OnWizardPageChanged)
    EVT_WIZARD_CANCEL(wxID_ANY, LoginPage::OnWizardCancel)
    EVT_COMBOBOX(LoginPage::ID_NESTREL_NAME, LoginPage::OnComboboxNestrelNameSelected)
    EVT_COMBOBOX(LoginPage::ID_USER_NAME, LoginPage::OnComboboxUsernameSelected)
    EVT_TEXT(LoginPage::ID_PASSWORD, LoginPage::OnTextCtrlPasswordUpdated)
wxEND_EVENT_TABLE()

namespace
{
// Null when no facade is registered under the application key, or when the proxy stored under name
// is not of ProxyType.
template <class ProxyType>
ProxyType* findProxy(const std::string& name)
{
    IFacade* facade = Facade::getInstance(ApplicationFacade::key);
    if (facade == nullptr)
        return nullptr;
    return dynamic_cast<ProxyType*>(facade->retrieveProxy(name));
}

std::string utf8(const wxString& text)
{
    return std::string(text.utf8_str());
}

// Appends the entries in one batch: entry by entry, with the control
// measured and laid out again each time, a long list froze the wizard.
void appendAll(wxComboBox* box, const wxArrayString& entries)
{
    // Nothing to add, so the control is not frozen and thawed for nothing.
    if (entries.empty())
        return;
    // Freeze holds back redrawing until Thaw, so the whole batch is drawn once.
    box->Freeze();
    box->Append(entries);
    box->Thaw();
}

// Selects name in the combo box, appending it first when it is missing.
void selectOrAppend(wxComboBox* box, const std::string& name)
{
    if (name.empty())
        return;
    const wxString entry = wxString::FromUTF8(name.c_str());
    // FindString ignores case by default, so a preferred "Bob" selects an existing "bob". With
    // entries {"a", "b"}, "c" is appended at index 2 and selected, while "b" selects index 1
    // without a second copy.
    int index = box->FindString(entry);
    if (index == wxNOT_FOUND)
        index = box->Append(entry);
    box->SetSelection(index);
}
}

LoginPage::LoginPage(wxWizard* wizard)
    : wxWizardPageSimple(wizard), m_nestrelName(nullptr), m_userName(nullptr), m_password(nullptr)
{
    SetName("loginPage");
    CreateControls();
}

bool LoginPage::TransferDataFromWindow()
{
    return true;
}

void LoginPage::CreateControls()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(20, 20, 0, 0, 0);
    sizer->Add(new wxStaticText(this, wxID_STATIC, kpStringLoader::LoadString("IDS_LOGIN_TEXT"), wxDefaultPosition,
                                wxDefaultSize, 0),
               0, wxALL, 7);
    sizer->Add(20, 20, 0, 0, 0);

    auto* serverRow = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(serverRow, 0, wxALL, 5);
    serverRow->Add(new wxStaticText(this, wxID_STATIC, kpStringLoader::LoadString("IDS_NESTREL_NAME")), 0, wxALL, 5);
    // wxCB_DROPDOWN also accepts typed names, and GetValue then answers the typed text, not a list
    // entry.
    m_nestrelName = new wxComboBox(this, ID_NESTREL_NAME, wxEmptyString, wxDefaultPosition, wxSize(200, -1), 0,
                                   nullptr, wxCB_DROPDOWN);
    m_nestrelName->SetName("nestrelNameComboBox");
    serverRow->Add(m_nestrelName, 0, wxLEFT, 5);

    auto* userRow = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(userRow, 0, wxALL, 5);
    userRow->Add(new wxStaticText(this, wxID_STATIC, kpStringLoader::LoadString("IDS_USER_NAME")), 0, wxALL, 5);
    m_userName = new wxComboBox(this, ID_USER_NAME, wxEmptyString, wxDefaultPosition, wxSize(200, -1), 0, nullptr,
                                wxCB_DROPDOWN);
    m_userName->SetName("userNameComboBox");
    userRow->Add(m_userName, 0, wxLEFT, 20);

    auto* passwordRow = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(passwordRow, 0, wxALL, 5);
    passwordRow->Add(new wxStaticText(this, wxID_STATIC, kpStringLoader::LoadString("IDS_PASSWORD")), 0, wxALL, 5);
    m_password = new wxTextCtrl(this, ID_PASSWORD, wxEmptyString, wxDefaultPosition, wxSize(200, -1), wxTE_PASSWORD);
    m_password->SetName("passwordTextCtrl");
    passwordRow->Add(m_password, 0, wxLEFT, 25);

    SetSizer(sizer, true);
    sizer->Fit(this);
}

void LoginPage::OnWizardPageChanged(wxWizardEvent&)
{
    // Runs on every showing; only the button check in PopulateControls repeats, since the lists
    // are filled once.
    PopulateControls();
}

void LoginPage::PopulateControls()
{
    // One flag for the process: the lists are filled once, whichever page
    // object is shown first.
    static bool populated = false;
    if (!populated)
    {
        // Set before any proxy is asked, so a missing proxy is not asked for again on later
        // showings.
        populated = true;
        if (DiscoveryProxy* discovery = GetDiscoveryProxy())
        {
            std::list<NestrelDTO> nestrels;
            discovery->GetNestrelList(nestrels);
            PopulateNestrels(nestrels);
            // An empty preferred name leaves the list without a selection.
            NestrelDTO prefered;
            discovery->GetPreferedNestrel(prefered);
            SetPreferedNestrel(prefered);
        }
        if (UserProxy* users = GetUserProxy())
        {
            std::list<UserDTO> list;
            users->GetUserList(list);
            PopulateUsers(list);
            UserDTO prefered;
            users->GetPreferedUser(prefered);
            SetPreferedUser(prefered);
        }
        // Runs after the preferred entries are selected, so the password is looked up for the pair
        // they show.
        PopulatePassword();
    }
    EnableNextButton();
}

void LoginPage::PopulateNestrels(const std::list<NestrelDTO>& nestrels)
{
    wxArrayString names;
    names.reserve(nestrels.size());
    for (const NestrelDTO& nestrel : nestrels)
        names.push_back(wxString::FromUTF8(nestrel.GetNestrelName().c_str()));
    appendAll(m_nestrelName, names);
}

void LoginPage::SetPreferedNestrel(const NestrelDTO& nestrel)
{
    selectOrAppend(m_nestrelName, nestrel.GetNestrelName());
}

void LoginPage::PopulateUsers(const std::list<UserDTO>& users)
{
    wxArrayString names;
    names.reserve(users.size());
    for (const UserDTO& user : users)
        names.push_back(wxString::FromUTF8(user.username.c_str()));
    appendAll(m_userName, names);
}

void LoginPage::SetPreferedUser(const UserDTO& user)
{
    selectOrAppend(m_userName, user.username);
}

void LoginPage::PopulatePassword()
{
    const wxString server = m_nestrelName->GetValue();
    const wxString user = m_userName->GetValue();
    wxString password;
    // With either field empty no lookup is made and the password field is cleared; any password
    // typed so far is replaced either way.
    if (!server.empty() && !user.empty())
        kpUtility::FetchPassword(server, user, password);
    m_password->SetValue(password);
}

void LoginPage::EnableNextButton()
{
    // Forward only with a non-empty password; whether the password is correct is left to the
    // authentication request.
    EnableWizardButton(static_cast<wxWizard*>(GetParent()), wxID_FORWARD, !m_password->GetValue().empty());
}

void LoginPage::OnComboboxNestrelNameSelected(wxCommandEvent& event)
{
    PopulatePassword();
    EnableNextButton();
    // Skip lets the selection event travel on to further handlers after this one.
    event.Skip();
}

void LoginPage::OnComboboxUsernameSelected(wxCommandEvent& event)
{
    PopulatePassword();
    EnableNextButton();
    event.Skip();
}

void LoginPage::OnTextCtrlPasswordUpdated(wxCommandEvent&)
{
    // SetValue in PopulatePassword raises this event as well, so a fetched password also updates
    // the button.
    EnableNextButton();
}

void LoginPage::OnWizardPageChanging(wxWizardEvent& event)
{
    NestrelProxy* proxy = GetNestrelProxy();
    // Back, and the mediator's own move while its request is outstanding, pass.
    if (!event.GetDirection() || (proxy != nullptr && proxy->BackgroundTaskRunning()))
        return;

    if (proxy != nullptr)
    {
        wxBeginBusyCursor(wxHOURGLASS_CURSOR);
        UserCredentialsDTO credentials;
        credentials.nestrelName = utf8(m_nestrelName->GetValue());
        credentials.username = utf8(m_userName->GetValue());
        credentials.password = utf8(m_password->GetValue());
        proxy->GetAuthentication(credentials);
        // The wizard stays disabled and the busy cursor stays on after this handler returns;
        // neither is undone here.
        GetParent()->Enable(false);
    }
    // Vetoed even with no proxy, in which case nothing is sent and the page stays.
    event.Veto();
}

void LoginPage::OnWizardCancel(wxWizardEvent& event)
{
    if (kpMessageBox(kpStringLoader::LoadString("IDS_REALLY_CANCEL"), kpStringLoader::LoadString("IDS_QUESTION"),
                     wxYES_NO | wxICON_QUESTION, this, -1, -1) != wxYES)
        event.Veto();
}

void LoginPage::SaveCredentials()
{
    // Takes the current field values, typed or selected, and saves them only when a user proxy is
    // registered.
    UserCredentialsDTO credentials;
    credentials.nestrelName = utf8(m_nestrelName->GetValue());
    credentials.username = utf8(m_userName->GetValue());
    credentials.password = utf8(m_password->GetValue());
    if (UserProxy* users = GetUserProxy())
        users->SaveCredentials(credentials);
}

DiscoveryProxy* LoginPage::GetDiscoveryProxy()
{
    return findProxy<DiscoveryProxy>(DiscoveryProxy::name);
}

NestrelProxy* LoginPage::GetNestrelProxy()
{
    return findProxy<NestrelProxy>(NestrelProxy::name);
}

UserProxy* LoginPage::GetUserProxy()
{
    return findProxy<UserProxy>(UserProxy::name);
}

SessionProxy* LoginPage::GetSessionProxy()
{
    return findProxy<SessionProxy>(SessionProxy::name);
}
