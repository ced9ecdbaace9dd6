#pragma once

#include <wx/string.h>

#include <functional>

// The modal alert that stands in for the platform's own: a GTK message
// dialog with the level as its icon, the title, the text and up to three
// buttons in the roles default, alternate and other. An empty default title
// means the toolkit's own OK button; an empty alternate or other title means
// no such button (an other button needs an alternate one).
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

// Shows the alert modally and answers the index of the button that ended it
// (0 default, 1 alternate, 2 other, 3 closed without a button), or -1 when it
// cannot be shown (no toolkit, or not the user-interface thread). As GTK
// does, closing the window or pressing Escape counts as the Cancel button
// when the alert has one: the last of alternate and other.
int ShowSystemAlert(const SystemAlert& alert);

// Tests answer alerts here instead of a person; an empty responder restores
// the real alert. Set it on the user-interface thread.
using SystemAlertResponder = std::function<int(const SystemAlert&)>;
void SetSystemAlertResponder(SystemAlertResponder responder);
