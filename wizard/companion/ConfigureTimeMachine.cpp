// Stand-in for the companion application that the wizard starts on Finish:
// tells the user that the server is ready as this computer's backup target.
#include <wx/app.h>
#include <wx/msgdlg.h>

namespace
{
class CompanionApp : public wxApp
{
public:
    bool OnInit() override
    {
        wxMessageDialog dialog(nullptr,
                               "Your server is now ready to receive this computer's backups.\n\n"
                               "Choose it as the backup disk in your backup program to start.",
                               "Configure Time Machine", wxOK | wxICON_INFORMATION | wxCENTRE);
        dialog.ShowModal();
        return false;
    }
};
}

wxIMPLEMENT_APP(CompanionApp);
