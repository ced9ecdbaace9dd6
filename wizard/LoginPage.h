#pragma once

#include <list>

#include <wx/wizard.h>

class DiscoveryProxy;
class NestrelDTO;
class NestrelProxy;
class SessionProxy;
class UserDTO;
class UserProxy;
class wxComboBox;
class wxTextCtrl;

// The second page: the server, the user name and the password. It offers
// the servers found on the network and the remembered users, fills the
// password from the keychain, and on Next starts the login request instead
// of changing the page; the wizard mediator moves on when the login has
// succeeded. User-interface thread only.
class LoginPage : public wxWizardPageSimple
{
public:
    static const int ID_NESTREL_NAME = 15000;
    static const int ID_USER_NAME = 15001;
    static const int ID_PASSWORD = 15002;

    explicit LoginPage(wxWizard* wizard);

    bool TransferDataFromWindow() override;

    // Forward with no request outstanding: starts the login and vetoes the change.
    void OnWizardPageChanging(wxWizardEvent& event);
    void OnWizardPageChanged(wxWizardEvent& event);
    void OnWizardCancel(wxWizardEvent& event);
    void OnComboboxNestrelNameSelected(wxCommandEvent& event);
    void OnComboboxUsernameSelected(wxCommandEvent& event);
    void OnTextCtrlPasswordUpdated(wxCommandEvent& event);

    // Remembers the three fields' values: the names in the preferences, the
    // password in the keychain.
    void SaveCredentials();

private:
    void CreateControls();
    // Fills the lists the first time any login page is shown in the process.
    void PopulateControls();
    void PopulateNestrels(const std::list<NestrelDTO>& nestrels);
    void SetPreferedNestrel(const NestrelDTO& nestrel);
    void PopulateUsers(const std::list<UserDTO>& users);
    void SetPreferedUser(const UserDTO& user);
    void PopulatePassword();
    // Next is enabled exactly when the password field is not empty.
    void EnableNextButton();
    DiscoveryProxy* GetDiscoveryProxy();
    NestrelProxy* GetNestrelProxy();
    UserProxy* GetUserProxy();
    SessionProxy* GetSessionProxy();

    wxComboBox* m_nestrelName;
    wxComboBox* m_userName;
    wxTextCtrl* m_password;

    wxDECLARE_EVENT_TABLE();
};
