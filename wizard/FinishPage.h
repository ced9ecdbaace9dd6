#pragma once

#include <string>

#include <wx/wizard.h>

// The last page: labels the Finish button, leads Back past the skipped
// configuration page, and on Finish starts the companion application
// beside the executable.
class FinishPage : public wxWizardPage
{
public:
    FinishPage(wxWizard* wizard, wxWizardPage* prev);

    // The configuration page, or the login page before it when the backup
    // service was already on at login.
    wxWizardPage* GetPrev() const override;
    // None: the forward button finishes the wizard.
    wxWizardPage* GetNext() const override;
    bool TransferDataFromWindow() override;

    void OnWizardPageChanged(wxWizardEvent& event);
    // Finish starts the companion application; never vetoed.
    void OnWizardPageChanging(wxWizardEvent& event);
    // Asks first; any answer but Yes keeps the wizard open.
    void OnWizardCancel(wxWizardEvent& event);

    // The backup service was on at login, so the configuration page was skipped.
    bool m_bStashwellEnabled;

protected:
    wxWizardPage* m_prev;

private:
    wxDECLARE_EVENT_TABLE();
};

// The companion application's name, beside the executable.
extern const char* const kCompanionApplicationName;

// Starts "Configure Time Machine.app" in the executable's directory and
// waits for it to end. Reports nothing when it is missing or fails.
void launchBackupApplication();

// Starts the program directory + kCompanionApplicationName as one argument
// vector, with no shell, and waits for it; the directory ends with '/'.
// Answers its exit status, or -1 when it could not be started.
int launchCompanionIn(const std::string& directory);
