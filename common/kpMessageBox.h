#pragma once

#include <wx/string.h>

class wxWindow;

// The one modal message box; answers wxYES, wxNO, wxOK or wxCANCEL.
// User-interface thread only.
int kpMessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent,
                 int x, int y);
