#include "common/linux/kpMessageDialogLinux.h"

#include "common/kpStringLoader.h"
#include "common/linux/SystemAlert.h"

namespace
{
// The toolkit asserts on wxYES without wxNO (and the reverse), on wxOK beside
// them and on wxNO_DEFAULT without wxNO. The dialog shows Yes and No for
// either bit and then no OK, and ignores wxNO_DEFAULT without them, so the
// toolkit is given the style in that form.
long toolkitStyle(long style)
{
    if (style & (wxYES | wxNO))
        return (style | wxYES_NO) & ~static_cast<long>(wxOK);
    return style & ~static_cast<long>(wxNO_DEFAULT);
}

int levelOf(long style)
{
    if (style & wxICON_EXCLAMATION)
        return SystemAlert::Note;
    if (style & wxICON_HAND)
        return SystemAlert::Stop;
    if (style & wxICON_INFORMATION)
        return SystemAlert::Note;
    if (style & wxICON_QUESTION)
        return SystemAlert::Caution;
    return SystemAlert::Plain;
}
}

kpMessageDialogLinux::kpMessageDialogLinux(wxWindow* parent, const wxString& message, const wxString& caption,
                                           long style, const wxPoint& pos)
    : wxMessageDialog(parent, message, caption, toolkitStyle(style), pos)
{
}

kpMessageDialogLinux::~kpMessageDialogLinux() = default;

int kpMessageDialogLinux::ShowModal()
{
    const long style = GetMessageDialogStyle();

    SystemAlert alert;
    alert.level = levelOf(style);
    alert.title = GetCaption();
    alert.text = GetMessage();
    const wxString yes = kpStringLoader::LoadString("IDS_YES");
    const wxString no = kpStringLoader::LoadString("IDS_NO");
    const wxString cancel = kpStringLoader::LoadString("IDS_CANCEL");

    // The answer of each button index: default, alternate, other, none.
    int answers[4] = {0, 0, 0, wxID_CANCEL};
    if (style & (wxYES | wxNO))
    {
        const bool noFirst = (style & wxNO_DEFAULT) != 0;
        alert.defaultButton = noFirst ? no : yes;
        alert.alternateButton = noFirst ? yes : no;
        answers[0] = noFirst ? wxID_NO : wxID_YES;
        answers[1] = noFirst ? wxID_YES : wxID_NO;
        if (style & wxCANCEL)
        {
            alert.otherButton = cancel;
            answers[2] = wxID_CANCEL;
        }
    }
    else
    {
        // No title: the system's own OK button.
        answers[0] = wxID_OK;
        if (style & wxCANCEL)
        {
            alert.alternateButton = cancel;
            answers[1] = wxID_CANCEL;
        }
    }

    const int index = ShowSystemAlert(alert);
    if (index < 0 || index > 3)
        return wxID_CANCEL;
    return answers[index];
}
