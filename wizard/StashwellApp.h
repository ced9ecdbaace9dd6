#pragma once

#include <wx/app.h>

class ApplicationFacade;

// The application object: image handlers, the system check, the
// user-interface facade and its "startup". The whole wizard runs inside
// OnInit.
class StashwellApp : public wxApp
{
public:
    StashwellApp();
    ~StashwellApp() override;

    bool Initialize(int& argc, wxChar** argv) override;
    bool OnInit() override;
    int OnExit() override;

    // Logs the system version; refuses, with a message, anything before 10.5.
    bool CheckOSVersion();

    static char s_language[256];

protected:
    ApplicationFacade* m_facade;
};

StashwellApp& wxGetApp();
