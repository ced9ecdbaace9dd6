#pragma once

#include <wx/string.h>

#include <functional>

// The modal alert that stands in for the platform's own: a level shown as
// the icon, a title, a text and up to three buttons (default, alternate,
// other). An empty default title means the toolkit's own OK button; an empty
// alternate or other title means no such button.
struct SystemAlert
{
    enum Level
    {
        Stop = 0,
        Note = 1,
        Caution = 2,
        Plain = 3
    };

    int level = Plain;
    wxString title;
    wxString text;
    wxString defaultButton;
    wxString alternateButton;
    wxString otherButton;
};

// Shows the alert modally on the user-interface thread and answers the index
// of the button that ended it (0 default, 1 alternate, 2 other, 3 closed
// without a button), or -1 when it could not be shown.
int ShowSystemAlert(const SystemAlert& alert);

// Tests answer alerts here instead of a person; an empty responder restores
// the real alert.
using SystemAlertResponder = std::function<int(const SystemAlert&)>;
void SetSystemAlertResponder(SystemAlertResponder responder);
