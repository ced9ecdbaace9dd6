/*
 * Runs the last page: each showing relabels the wizard's forward button, and Back skips one page
 * when m_bStashwellEnabled is set. Going forward runs the companion executable from the
 * application's directory and waits for it to end before the wizard finishes. Cancelling asks for
 * confirmation first.
 */
#include "wizard/FinishPage.h"

#include "common/kpMessageBox.h"
#include "common/kpStringLoader.h"
#include "common/kpUtility.h"
#include "wizard/StashwellWizard.h"

#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <unistd.h>


const char* const kCompanionApplicationName = "Configure Time Machine.app";

wxBEGIN_EVENT_TABLE(FinishPage, wxWizardPage)
    EVT_WIZARD_PAGE_CHANGED(wxID_ANY, FinishPage::OnWizardPageChanged)
    EVT_WIZARD_PAGE_CHANGING(wxID_ANY, FinishPage::OnWizardPageChanging)
    EVT_WIZARD_CANCEL(wxID_ANY, FinishPage::OnWizardCancel)
wxEND_EVENT_TABLE()

FinishPage::FinishPage(wxWizard* wizard, wxWizardPage* prev)
    : wxWizardPage(wizard), m_bStashwellEnabled(false), m_prev(prev)
{
    SetName("finishPage");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* text = new wxStaticText(this, wxID_ANY, kpStringLoader::LoadString("IDS_FINISH_TEXT"), wxDefaultPosition,
                                  wxDefaultSize, 0);
    text->SetName("finishText");
    sizer->Add(text, 0, wxALL, 5);
    SetSizer(sizer, true);
    sizer->Fit(this);
}

wxWizardPage* FinishPage::GetPrev() const
{
    // With the flag set, Back goes two pages back, to the page before m_prev; a null m_prev
    // returns null either way.
    if (m_bStashwellEnabled && m_prev != nullptr)
        return m_prev->GetPrev();
    return m_prev;
}

wxWizardPage* FinishPage::GetNext() const
{
    return nullptr;
}

bool FinishPage::TransferDataFromWindow()
{
    return true;
}

void FinishPage::OnWizardPageChanged(wxWizardEvent&)
{
    SetWizardButtonLabel(static_cast<wxWizard*>(GetParent()), wxID_FORWARD,
                         kpStringLoader::LoadString("IDS_WIZ_FINISH"));
}

void FinishPage::OnWizardPageChanging(wxWizardEvent& event)
{
    // Runs before the page change is let through, so the wizard stays open until the synchronous
    // launch returns.
    if (event.GetDirection())
        launchBackupApplication();
}

void FinishPage::OnWizardCancel(wxWizardEvent& event)
{
    if (kpMessageBox(kpStringLoader::LoadString("IDS_REALLY_CANCEL"), kpStringLoader::LoadString("IDS_QUESTION"),
                     wxYES_NO | wxICON_QUESTION, this, -1, -1) != wxYES)
        event.Veto();
}

int launchCompanionIn(const std::string& directory)
{
    std::string path = directory;
    // An empty directory becomes "/" and "/opt/app" becomes "/opt/app/" before the name is
    // appended.
    if (path.empty() || path.back() != '/')
        path += '/';
    path += kCompanionApplicationName;

    // A missing companion is not reported; checked here so the toolkit's
    // launcher has no failure to complain about.
    if (::access(path.c_str(), X_OK) != 0)
        return -1;

    // One argument vector and no shell: no character of the directory can
    // change what runs, and the path needs no quoting.
    const char* const argv[] = {path.c_str(), nullptr};
    // Silences toolkit logging for this scope, so a failed start produces no log message;
    // wxExecute in synchronous mode answers the exit code.
    wxLogNull quiet;
    return static_cast<int>(wxExecute(argv, wxEXEC_SYNC, nullptr));
}

void launchBackupApplication()
{
    char directory[4096] = {};
    // One byte is held back from the size, so the zeroed buffer keeps its terminator.
    kpUtility::GetAppPath(directory, sizeof directory - 1);
    launchCompanionIn(directory);
}
