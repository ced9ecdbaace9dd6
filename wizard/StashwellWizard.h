#pragma once

#include <wx/wizard.h>

// The wizard window. wxWizard::ShowPage relabels the forward button on every
// page change from labels of its own, so the pages hand their loaded labels
// to the wizard as well as to the button.
class StashwellWizard : public wxWizard
{
public:
    StashwellWizard(wxWindow* parent, int id, const wxString& title, const wxBitmap& bitmap,
                    const wxPoint& pos = wxDefaultPosition, long style = wxDEFAULT_DIALOG_STYLE);

    // The forward button's label on pages that have a next page.
    void SetNextLabel(const wxString& label) { m_nextLabel = label; }
    // The forward button's label on the last page.
    void SetFinishLabel(const wxString& label) { m_finishLabel = label; }
};

// Sets the label of the wizard's button with this id (wxID_FORWARD,
// wxID_BACKWARD, wxID_CANCEL); for the forward button also where the
// wizard takes it from on later page changes.
void SetWizardButtonLabel(wxWizard* wizard, int id, const wxString& label);

// Enables or disables the wizard's button with this id.
void EnableWizardButton(wxWizard* wizard, int id, bool enable);
