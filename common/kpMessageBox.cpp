#include "common/kpMessageBox.h"

#include "common/kpStringLoader.h"
#include "common/linux/SystemAlert.h"

#include <wx/defs.h>

int kpMessageBox(const wxString& message, const wxString& caption, long style, wxWindow*, int, int)
{
    if ((style & 0xF00) == 0)
        style |= (style & wxYES) ? wxICON_QUESTION : wxICON_INFORMATION;

    SystemAlert alert;
    alert.title = caption;
    alert.text = message;
    alert.level = (style & wxICON_EXCLAMATION) ? SystemAlert::Note
                  : (style & wxICON_HAND)      ? SystemAlert::Stop
                  : (style & wxICON_INFORMATION) ? SystemAlert::Note
                  : (style & wxICON_QUESTION)  ? SystemAlert::Caution
                                               : SystemAlert::Plain;
    int answers[4] = {0, 0, 0, wxID_CANCEL};
    if (style & (wxYES | wxNO))
    {
        const bool noDefault = (style & wxNO_DEFAULT) != 0;
        alert.defaultButton = kpStringLoader::LoadString(noDefault ? "IDS_NO" : "IDS_YES");
        alert.alternateButton = kpStringLoader::LoadString(noDefault ? "IDS_YES" : "IDS_NO");
        answers[0] = noDefault ? wxID_NO : wxID_YES;
        answers[1] = noDefault ? wxID_YES : wxID_NO;
        if (style & wxCANCEL)
        {
            alert.otherButton = kpStringLoader::LoadString("IDS_CANCEL");
            answers[2] = wxID_CANCEL;
        }
    }
    else
    {
        answers[0] = wxID_OK;
        if (style & wxCANCEL)
        {
            alert.alternateButton = kpStringLoader::LoadString("IDS_CANCEL");
            answers[1] = wxID_CANCEL;
        }
    }

    const int index = ShowSystemAlert(alert);
    const int answer = (index >= 0 && index <= 3) ? answers[index] : wxID_CANCEL;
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
