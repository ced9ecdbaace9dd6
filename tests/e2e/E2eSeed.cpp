// The end-to-end test's hand into the program's own stores, through the same
// framework calls the program makes: it remembers a user in the
// preference files (XDG_CONFIG_HOME, XDG_CONFIG_DIRS) and keeps or reads a
// password in the keychain of the session it runs in.
//
//   kp_e2e_seed remember SERVER USER   user list and preferred user (the
//                                      server is left to the user's choice)
//   kp_e2e_seed store SERVER USER      password from standard input
//   kp_e2e_seed fetch SERVER USER      stored password to standard output
#include "common/CRegistry.h"
#include "common/CSystemSettings.h"
#include "common/kpUtility.h"

#include <wx/init.h>
#include <wx/string.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: %s remember|store|fetch SERVER USER\n", argv[0]);
        return 2;
    }
    wxInitializer toolkit;
    const std::string action = argv[1];
    const wxString server = wxString::FromUTF8(argv[2]);
    const wxString user = wxString::FromUTF8(argv[3]);

    if (action == "remember")
    {
        CSystemSettings::CreateInstance();
        CRegistry::CreateInstance();
        CRegistry* registry = CRegistry::GetInstance();
        const bool written =
            registry->WriteStringList(CRegistry::kUserBranch, CRegistry::sKeyName, "UserList", {argv[3]}) &&
            registry->WriteString(CRegistry::kUserBranch, CRegistry::sKeyName, "username", argv[3]);
        CRegistry::DeleteInstance();
        CSystemSettings::DeleteInstance();
        return written ? 0 : 1;
    }
    if (action == "store")
    {
        std::string password;
        std::getline(std::cin, password);
        kpUtility::StorePassword(server, user, wxString::FromUTF8(password.c_str()));
        return 0;
    }
    if (action == "fetch")
    {
        wxString password;
        kpUtility::FetchPassword(server, user, password);
        std::cout << password.utf8_str().data() << std::endl;
        return password.empty() ? 1 : 0;
    }
    std::fprintf(stderr, "%s: unknown action %s\n", argv[0], argv[1]);
    return 2;
}
