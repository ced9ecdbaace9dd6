#include "common/linux/SystemAlert.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>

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

// The toolkit's dialog has fixed buttons (OK, Yes, No, Cancel) with titles
// of our choice; each role takes one of them.
enum class Form
{
    Ok,          // default: OK
    OkCancel,    // default: OK, alternate: Cancel
    YesNo,       // default: Yes, alternate: No
    YesNoCancel  // default: Yes, alternate: No, other: Cancel
};

Form formOf(const SystemAlert& alert)
{
    if (alert.alternateButton.empty())
        return Form::Ok;
    if (!alert.otherButton.empty())
        return Form::YesNoCancel;
    return alert.defaultButton.empty() ? Form::OkCancel : Form::YesNo;
}

wxMessageDialog::ButtonLabel titleOr(const wxString& title, int stockId)
{
    return title.empty() ? wxMessageDialog::ButtonLabel(stockId) : wxMessageDialog::ButtonLabel(title);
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
    // GTK must only be driven from the thread that runs it.
    if (wxTheApp == nullptr || !wxIsMainThread())
        return -1;

    const Form form = formOf(alert);
    long style = iconStyle(alert.level) | wxCENTRE;
    switch (form)
    {
    case Form::Ok:
        style |= wxOK;
        break;
    case Form::OkCancel:
        style |= wxOK | wxCANCEL;
        break;
    case Form::YesNo:
        style |= wxYES_NO;
        break;
    case Form::YesNoCancel:
        style |= wxYES_NO | wxCANCEL;
        break;
    }

    wxMessageDialog dialog(nullptr, alert.text, alert.title, style);
    switch (form)
    {
    case Form::Ok:
        if (!alert.defaultButton.empty())
            dialog.SetOKLabel(alert.defaultButton);
        break;
    case Form::OkCancel:
        dialog.SetOKCancelLabels(titleOr(alert.defaultButton, wxID_OK), alert.alternateButton);
        break;
    case Form::YesNo:
        dialog.SetYesNoLabels(alert.defaultButton, alert.alternateButton);
        break;
    case Form::YesNoCancel:
        dialog.SetYesNoCancelLabels(titleOr(alert.defaultButton, wxID_OK), alert.alternateButton,
                                    alert.otherButton);
        break;
    }

    switch (dialog.ShowModal())
    {
    case wxID_OK:
    case wxID_YES:
        return 0;
    case wxID_NO:
        return 1;
    case wxID_CANCEL:
        // Also a closed window: GTK answers it as Cancel.
        return form == Form::YesNoCancel ? 2 : form == Form::OkCancel ? 1 : 3;
    default:
        return 3;
    }
}
