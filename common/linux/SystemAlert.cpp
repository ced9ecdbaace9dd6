#include "common/linux/SystemAlert.h"

#include <wx/msgdlg.h>

namespace
{
SystemAlertResponder& responder()
{
    static SystemAlertResponder instance;
    return instance;
}

long iconStyle(int level)
{
    switch (level)
    {
    case SystemAlert::Stop:
        return wxICON_ERROR;
    case SystemAlert::Note:
        return wxICON_INFORMATION;
    case SystemAlert::Caution:
        return wxICON_WARNING;
    default:
        return wxICON_NONE;
    }
}
}

void SetSystemAlertResponder(SystemAlertResponder newResponder)
{
    responder() = std::move(newResponder);
}

int ShowSystemAlert(const SystemAlert& alert)
{
    if (responder())
        return responder()(alert);

    const bool twoButtons = !alert.alternateButton.empty();
    const bool threeButtons = twoButtons && !alert.otherButton.empty();
    long style = iconStyle(alert.level) | wxCENTRE;
    style |= threeButtons ? (wxYES_NO | wxCANCEL) : twoButtons ? wxYES_NO : wxOK;

    wxMessageDialog dialog(nullptr, alert.text, alert.title, style);
    if (threeButtons)
        dialog.SetYesNoCancelLabels(alert.defaultButton, alert.alternateButton, alert.otherButton);
    else if (twoButtons && !alert.defaultButton.empty())
        dialog.SetYesNoLabels(alert.defaultButton, alert.alternateButton);

    switch (dialog.ShowModal())
    {
    case wxID_OK:
    case wxID_YES:
        return 0;
    case wxID_NO:
        return 1;
    case wxID_CANCEL:
        return threeButtons ? 2 : 3;
    default:
        return 3;
    }
}
