#pragma once

#include <wx/msgdlg.h>

// The message dialog of kpMessageBox: a toolkit message dialog whose
// ShowModal shows the system alert of common/linux/SystemAlert.h instead,
// with the button titles of "IDS_YES", "IDS_NO" and "IDS_CANCEL".
// The style's buttons: with wxYES or wxNO (either is enough) Yes and No,
// No first with wxNO_DEFAULT, and Cancel third with wxCANCEL; otherwise the
// system's OK, and Cancel second with wxCANCEL. The first icon bit of
// wxICON_EXCLAMATION, wxICON_HAND, wxICON_INFORMATION, wxICON_QUESTION gives
// the alert's level (note, stop, note, caution); none gives plain.
// User-interface thread only.
class kpMessageDialogLinux : public wxMessageDialog
{
public:
    kpMessageDialogLinux(wxWindow* parent, const wxString& message, const wxString& caption, long style,
                         const wxPoint& pos);
    ~kpMessageDialogLinux() override;

    // Blocks until the alert ends; answers wxID_YES, wxID_NO, wxID_OK or
    // wxID_CANCEL (also when the alert ends without a button or cannot be
    // shown).
    int ShowModal() override;
};
