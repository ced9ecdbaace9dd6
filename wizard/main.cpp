#include "wizard/StashwellApp.h"

#include <wx/init.h>

namespace
{
// The toolkit's application-creation hook, with its build-options check.
wxAppConsole* createApplication()
{
    wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "your program");
    return new StashwellApp;
}

wxAppInitializer g_applicationInitializer(createApplication);
}

int main(int argc, char** argv)
{
    return wxEntry(argc, argv);
}
