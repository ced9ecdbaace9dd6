#pragma once

#include "common/framework/MVC/proxy/Proxy.h"

#include <list>
#include <string>

class UserCredentialsDTO;
class UserDTO;
class kpAbstractPreferences;

// The remembered users, and the saving of a successful administrator
// login's credentials. User-interface thread only.
class UserProxy : public Proxy
{
public:
    static const std::string name;

    UserProxy();
    ~UserProxy() override;

    std::string getName() override;
    // Reads the preferences.
    void onRegister() override;

    // Appends one user per entry of "UserList", in stored order.
    void GetUserList(std::list<UserDTO>& list);
    // The preference "username"; empty when none is stored.
    void GetPreferedUser(UserDTO& dto);
    // Adds the user to "UserList" when missing (exact comparison), sets
    // "username" and "subdomain" (in memory only), and stores the password
    // in the keychain under the server and user names. Reports nothing.
    void SaveCredentials(const UserCredentialsDTO& credentials);

protected:
    kpAbstractPreferences* m_preferences;
};
