#pragma once

#include <wx/wizard.h>

// The first page: its greeting is placed on it by the wizard mediator; it
// gives the wizard's buttons their labels. Cancel here closes the wizard
// without a question.
class WelcomePage : public wxWizardPageSimple
{
public:
    explicit WelcomePage(wxWizard* wizard);

    bool TransferDataFromWindow() override;

    // Shown (at the start or after Back): Next enabled, the three labels set.
    void OnWizardPageChanged(wxWizardEvent& event);

private:
    wxDECLARE_EVENT_TABLE();
};
