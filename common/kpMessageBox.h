#pragma once

#include <wx/string.h>

class wxWindow;

// The one modal message box, with the toolkit's signature and answers:
// wxYES, wxNO, wxOK or wxCANCEL (also for an alert closed without a button).
// A style without an icon bit gets wxICON_QUESTION when it holds wxYES, else
// wxICON_INFORMATION. The alert stands free of parent; x and y are unused.
// User-interface thread only.
int kpMessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent, int x, int y);
