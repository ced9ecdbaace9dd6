/*
 * Shows a kpMessageDialogLinux modally and maps the button id it returns to wxWidgets' answer
 * flags.
 */
#include "common/kpMessageBox.h"

#include "common/linux/kpMessageDialogLinux.h"

namespace
{
const long kIconMask = 0xF00;
}

int kpMessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent, int, int)
{
    // Example: wxYES_NO has no bit of kIconMask and contains wxYES, so it gains wxICON_QUESTION,
    // while a plain wxOK gains wxICON_INFORMATION.
    if ((style & kIconMask) == 0)
        style |= (style & wxYES) ? wxICON_QUESTION : wxICON_INFORMATION;

    int answer;
    {
        kpMessageDialogLinux dialog(parent, message, caption, style, wxDefaultPosition);
        answer = dialog.ShowModal();
    }
    switch (answer)
    {
    case wxID_YES:
        return wxYES;
    case wxID_NO:
        return wxNO;
    case wxID_OK:
        return wxOK;
    default:
        return wxCANCEL;
    }
}
