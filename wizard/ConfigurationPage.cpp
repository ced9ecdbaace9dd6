/*
 * Builds the backup page: a checkbox that switches the two masked password fields and the wizard's
 * forward button together, and a forward handler that checks the password against three rules
 * before passing it to the proxy found through the application facade. Every forward attempt made
 * while no proxy request runs is vetoed, whether a rule failed or the request started. The page
 * therefore advances only through a move made while the proxy reports its background task running,
 * which the handler lets through.
 */
#include "wizard/ConfigurationPage.h"

#include "common/framework/MVC/facade/Facade.h"
#include "common/kpMessageBox.h"
#include "common/kpStringLoader.h"
#include "wizard/StashwellWizard.h"
#include "wizard/framework/mvc/DTO/StashwellDTO.h"
#include "wizard/framework/mvc/facade/ApplicationFacade.h"
#include "wizard/framework/mvc/proxy/NestrelProxy.h"

#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/regex.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

wxBEGIN_EVENT_TABLE(ConfigurationPage, wxWizardPageSimple)
    EVT_CHECKBOX(ConfigurationPage::ID_ACTIVATE, ConfigurationPage::OnCheckBoxEnableBackup)
    EVT_WIZARD_PAGE_CHANGING(wxID_ANY, ConfigurationPage::OnWizardPageChanging)
    EVT_WIZARD_PAGE_CHANGED(wxID_ANY, ConfigurationPage::OnWizardPageChanged)
    EVT_WIZARD_CANCEL(wxID_ANY, ConfigurationPage::OnWizardCancel)
wxEND_EVENT_TABLE()

ConfigurationPage::ConfigurationPage(wxWizard* wizard) : wxWizardPageSimple(wizard)
{
    SetName("configurationPage");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(45, 45, 0, 0, 0);

    m_activate = new wxCheckBox(this, ID_ACTIVATE, kpStringLoader::LoadString("IDS_ACTIVATE_BACKUP"),
                                wxDefaultPosition, wxDefaultSize, 0);
    m_activate->SetName("activateCheckBox");
    sizer->Add(m_activate, 0, wxALL, 5);
    // Starts checked, so when the page is shown the fields are live and OnWizardPageChanged
    // enables the forward button.
    m_activate->SetValue(true);

    sizer->Add(15, 15, 0, 0, 0);
    sizer->Add(new wxStaticText(this, wxID_STATIC, kpStringLoader::LoadString("IDS_CONFIGURATION_TEXT")), 0, wxALL,
               5);
    sizer->Add(10, 10, 0, 0, 0);

    auto* passwordRow = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(passwordRow, 0, wxALL, 5);
    passwordRow->Add(new wxStaticText(this, wxID_STATIC, kpStringLoader::LoadString("IDS_CONFIGURATION_PASSWORD")),
                     0, wxALL, 5);
    m_password = new wxTextCtrl(this, ID_PASSWORD, wxEmptyString, wxDefaultPosition, wxSize(175, -1), wxTE_PASSWORD);
    m_password->SetName("backupPasswordTextCtrl");
    passwordRow->Add(m_password, 0, wxLEFT, 5);

    auto* confirmRow = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(confirmRow, 0, wxALL, 5);
    confirmRow->Add(new wxStaticText(this, wxID_STATIC, kpStringLoader::LoadString("IDS_CONFIGURATION_CONFIRM")), 0,
                    wxALL, 5);
    m_confirm = new wxTextCtrl(this, ID_CONFIRM, wxEmptyString, wxDefaultPosition, wxSize(175, -1), wxTE_PASSWORD);
    m_confirm->SetName("confirmPasswordTextCtrl");
    confirmRow->Add(m_confirm, 0, wxLEFT, 50);

    // True lets the page own and delete the sizer; Fit then shrinks the page to the sizer's
    // minimum size.
    SetSizer(sizer, true);
    sizer->Fit(this);
}

bool ConfigurationPage::TransferDataFromWindow()
{
    return true;
}

void ConfigurationPage::OnCheckBoxEnableBackup(wxCommandEvent&)
{
    const bool on = m_activate->GetValue();
    m_password->Enable(on);
    m_confirm->Enable(on);
    // Unchecking also disables the forward button, so the page can only go forward with the backup
    // switched on.
    EnableWizardButton(static_cast<wxWizard*>(GetParent()), wxID_FORWARD, on);
}

void ConfigurationPage::OnWizardPageChanged(wxWizardEvent&)
{
    // The forward button belongs to the whole wizard, so its state is set again from the checkbox
    // each time this page appears.
    EnableWizardButton(static_cast<wxWizard*>(GetParent()), wxID_FORWARD, m_activate->GetValue());
}

void ConfigurationPage::OnWizardPageChanging(wxWizardEvent& event)
{
    NestrelProxy* proxy = GetNestrelProxy();
    // Back, and the mediator's own move while its request is outstanding, pass.
    if (!event.GetDirection() || (proxy != nullptr && proxy->BackgroundTaskRunning()))
        return;

    const wxString password = m_password->GetValue();
    const wxString confirmation = m_confirm->GetValue();
    // The first broken rule wins: "abc12" twice fails on length, "abcdef" twice fails on the
    // digit, and "abc123" twice passes; any mismatch is reported before the other two rules are
    // looked at.
    const char* broken = nullptr;
    if (password != confirmation)
        broken = "IDS_PASSWORD_DONT_MATCH";
    else if (password.length() <= 5)
        broken = "IDS_PASSWORD_MUST_HAVE_6_CHARS";
    else if (!wxRegEx("[0-9]").Matches(password))
        broken = "IDS_PASSWORD_MUST_HAVE_1_DIGIT";

    if (broken != nullptr)
    {
        kpMessageBox(kpStringLoader::LoadString(broken), wxMessageBoxCaptionStr, wxOK, nullptr, -1, -1);
    }
    else if (proxy != nullptr)
    {
        wxBeginBusyCursor(wxHOURGLASS_CURSOR);
        StashwellDTO setting;
        setting.stashwellEnabled = true;
        setting.password = std::string(password.utf8_str());
        proxy->SetStashwell(setting);
        // The disabled wizard and the busy cursor are left as they are here; nothing in this
        // handler undoes them.
        GetParent()->Enable(false);
    }
    // Vetoed in every case, including when no proxy exists, where the page simply stays.
    event.Veto();
}

void ConfigurationPage::OnWizardCancel(wxWizardEvent& event)
{
    if (kpMessageBox(kpStringLoader::LoadString("IDS_REALLY_CANCEL"), kpStringLoader::LoadString("IDS_QUESTION"),
                     wxYES_NO | wxICON_QUESTION, this, -1, -1) != wxYES)
        event.Veto();
}

NestrelProxy* ConfigurationPage::GetNestrelProxy()
{
    IFacade* facade = Facade::getInstance(ApplicationFacade::key);
    if (facade == nullptr)
        return nullptr;
    return dynamic_cast<NestrelProxy*>(facade->retrieveProxy(NestrelProxy::name));
}

void ConfigurationPage::OnKillFocusPassword(wxFocusEvent&)
{
}

void ConfigurationPage::OnKillFocusConfirmPassword(wxFocusEvent&)
{
}
