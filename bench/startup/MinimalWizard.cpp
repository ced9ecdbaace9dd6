// The yardstick for the wizard's start-up: the least a wxWidgets program does
// to show a four-page wizard (toolkit start, one dialog, four text pages), with
// nothing of the program's own. bench/run-startup times both side by side.
#include <wx/app.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/wizard.h>

namespace
{
wxWizardPageSimple* textPage(wxWizard* wizard, const wxString& text)
{
    auto* page = new wxWizardPageSimple(wizard);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(page, wxID_ANY, text), 0, wxALL, 7);
    page->SetSizerAndFit(sizer);
    return page;
}

class MinimalWizardApp : public wxApp
{
public:
    bool OnInit() override
    {
        auto* wizard = new wxWizard(nullptr, wxID_ANY, "Minimal Setup");
        wxWizardPageSimple* welcome = textPage(wizard, "Welcome!\n\nClick Next to begin.");
        wxWizardPageSimple* login = textPage(wizard, "Log in.");
        wxWizardPageSimple* configuration = textPage(wizard, "Configure.");
        wxWizardPageSimple* finish = textPage(wizard, "Done.");
        wxWizardPageSimple::Chain(welcome, login);
        wxWizardPageSimple::Chain(login, configuration);
        wxWizardPageSimple::Chain(configuration, finish);
        wizard->GetPageAreaSizer()->Add(welcome);
        wizard->RunWizard(welcome);
        wizard->Destroy();
        return false;
    }
};
}

wxIMPLEMENT_APP(MinimalWizardApp);
