#include "wizard/StashwellApp.h"

#include "common/CRegistry.h"
#include "common/CRegistryLoadException.h"
#include "common/CSystemSettings.h"
#include "common/framework/logger/Logger.h"
#include "common/kpBMPBundledFileHandler.h"
#include "common/kpException.h"
#include "common/kpPNGBundledFileHandler.h"
#include "common/kpMessageBox.h"
#include "common/kpStringLoader.h"
#include "common/linux/SystemVersion.h"
#include "wizard/framework/mvc/command/StartupCommand.h"
#include "wizard/framework/mvc/facade/ApplicationFacade.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/socket.h>
#include <wx/toplevel.h>

#include <cstdio>

char StashwellApp::s_language[256] = {};

StashwellApp& wxGetApp()
{
    return *static_cast<StashwellApp*>(wxApp::GetInstance());
}

StashwellApp::StashwellApp() : m_facade(nullptr)
{
}

StashwellApp::~StashwellApp() = default;

bool StashwellApp::Initialize(int& argc, wxChar** argv)
{
    if (!wxApp::Initialize(argc, argv))
        return false;
    wxImage::AddHandler(new wxPNGHandler);
    wxBitmap::AddHandler(new kpBMPBundledFileHandler);
    wxBitmap::AddHandler(new kpPNGBundledFileHandler);
    return true;
}

bool StashwellApp::OnInit()
{
    CSystemSettings::CreateInstance();
    try
    {
        CRegistry::CreateInstance();
    }
    catch (const kpException& e)
    {
        // A preference file that cannot be read is left as it is for the
        // user to mend or remove; running on without it would hide the loss.
        const auto* load = dynamic_cast<const CRegistryLoadException*>(&e);
        const wxString path = wxString::FromUTF8(load != nullptr ? load->m_path.c_str() : "");
        const wxString error = wxString::FromUTF8(e.m_szMessage != nullptr ? e.m_szMessage : "");
        Logger::getLogger()->log("Preferences file " + std::string(path.utf8_str()) +
                                     " cannot be loaded: " + std::string(error.utf8_str()),
                                 true);
        kpMessageBox(kpStringLoader::FormatString("IDS_PREFS_UNREADABLE", path, error), wxMessageBoxCaptionStr,
                     wxOK | wxICON_ERROR, nullptr, -1, -1);
        return false;
    }

    if (!CheckOSVersion())
        return false;

    wxSocketBase::Initialize();

    m_facade = new ApplicationFacade();
    m_facade->Initialize();
    m_facade->sendNotification(StartupCommand::name, nullptr, nullptr);

    // The wizard has come and gone inside "startup". wxWidgets 3.2 ends its
    // main loop only when a window closes while that loop runs, so ask it to
    // end as soon as it starts and finds no window left.
    CallAfter([this] {
        if (wxTopLevelWindows.empty())
            ExitMainLoop();
    });
    return true;
}

bool StashwellApp::CheckOSVersion()
{
    const long version = GetSystemVersion();

    char text[256] = {};
    std::snprintf(text, sizeof text, "OS version is : %lx\n", version);
    Logger::getLogger()->log(text, true);

    if (version > 0x104F)
        return true;

    kpMessageBox(kpStringLoader::LoadString("IDS_REQUIRES_LEOPARD_AND_UP"), wxMessageBoxCaptionStr, wxOK,
                 nullptr, -1, -1);
    return false;
}

int StashwellApp::OnExit()
{
    wxSocketBase::Shutdown();
    CRegistry::DeleteInstance();
    CSystemSettings::DeleteInstance();
    return wxApp::OnExit();
}
