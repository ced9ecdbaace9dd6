#pragma once

#include <wx/wizard.h>

class NestrelProxy;
class wxCheckBox;
class wxTextCtrl;

// The third page: switches the server's backup service on with a password
// that is entered twice, has at least 6 characters and a digit. Next starts
// the backup request instead of changing the page; the wizard mediator
// moves on when the server has answered. User-interface thread only.
class ConfigurationPage : public wxWizardPageSimple
{
public:
    static const int ID_ACTIVATE = 22222;
    static const int ID_PASSWORD = 22223;
    static const int ID_CONFIRM = 22224;

    explicit ConfigurationPage(wxWizard* wizard);

    bool TransferDataFromWindow() override;

    // Forward with no request outstanding: checks the rules, starts the
    // request when they pass, and vetoes the change either way.
    void OnWizardPageChanging(wxWizardEvent& event);
    void OnWizardPageChanged(wxWizardEvent& event);
    void OnWizardCancel(wxWizardEvent& event);

private:
    void OnCheckBoxEnableBackup(wxCommandEvent& event);
    NestrelProxy* GetNestrelProxy();
    void OnKillFocusPassword(wxFocusEvent& event);
    void OnKillFocusConfirmPassword(wxFocusEvent& event);

    wxCheckBox* m_activate;
    wxTextCtrl* m_password;
    wxTextCtrl* m_confirm;

    wxDECLARE_EVENT_TABLE();
};
