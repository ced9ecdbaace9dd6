/*
 * Builds the wizard window and gives the pages two helpers that find one of its buttons by id and
 * relabel or enable it; both do nothing when given a null wizard.
 */
#include "wizard/StashwellWizard.h"

#include <wx/button.h>

StashwellWizard::StashwellWizard(wxWindow* parent, int id, const wxString& title, const wxBitmap& bitmap,
                                 const wxPoint& pos, long style)
    : wxWizard(parent, id, title, bitmap, pos, style)
{
}

void SetWizardButtonLabel(wxWizard* wizard, int id, const wxString& label)
{
    if (wizard == nullptr)
        return;
    // The search looks only among the wizard's child windows; an id with no such button is passed
    // over without error.
    if (wxWindow* button = wxWindow::FindWindowById(id, wizard))
        button->SetLabel(label);
    if (id != wxID_FORWARD)
        return;
    // Only a StashwellWizard keeps the labels that page changes reapply; a plain wxWizard gets
    // just the button's own label changed.
    if (auto* ours = dynamic_cast<StashwellWizard*>(wizard))
    {
        // The forward button reads "Finish" exactly on a page without a next page.
        const wxWizardPage* page = ours->GetCurrentPage();
        if (page != nullptr && page->GetNext() == nullptr)
            ours->SetFinishLabel(label);
        else
            ours->SetNextLabel(label);
    }
}

void EnableWizardButton(wxWizard* wizard, int id, bool enable)
{
    if (wizard == nullptr)
        return;
    if (wxWindow* button = wxWindow::FindWindowById(id, wizard))
        button->Enable(enable);
}
