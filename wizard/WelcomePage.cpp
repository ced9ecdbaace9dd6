/*
 * Sets up the first page, which asks for no input, and on each showing puts the wizard's buttons
 * back to enabled and gives them their loaded labels.
 */
#include "wizard/WelcomePage.h"

#include "common/kpStringLoader.h"
#include "wizard/StashwellWizard.h"

wxBEGIN_EVENT_TABLE(WelcomePage, wxWizardPageSimple)
    EVT_WIZARD_PAGE_CHANGED(wxID_ANY, WelcomePage::OnWizardPageChanged)
wxEND_EVENT_TABLE()

WelcomePage::WelcomePage(wxWizard* wizard) : wxWizardPageSimple(wizard)
{
    SetName("welcomePage");
}

bool WelcomePage::TransferDataFromWindow()
{
    // Nothing to check, so the wizard may always leave this page.
    return true;
}

void WelcomePage::OnWizardPageChanged(wxWizardEvent&)
{
    // The page's parent is the wizard it was built with.
    wxWizard* wizard = static_cast<wxWizard*>(GetParent());
    // The login page may have left it disabled.
    EnableWizardButton(wizard, wxID_FORWARD, true);
    SetWizardButtonLabel(wizard, wxID_FORWARD, kpStringLoader::LoadString("IDS_WIZ_NEXT"));
    SetWizardButtonLabel(wizard, wxID_BACKWARD, kpStringLoader::LoadString("IDS_WIZ_BACK"));
    SetWizardButtonLabel(wizard, wxID_CANCEL, kpStringLoader::LoadString("IDS_WIZ_CANCEL"));
}
