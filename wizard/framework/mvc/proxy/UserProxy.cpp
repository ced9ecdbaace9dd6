/*
 * Reads and writes the remembered users and login choices in one preferences object, shared by
 * every UserProxy. onRegister must run before any other method, because until then m_preferences
 * is null. SaveCredentials adds the user to the list once, updates the chosen user and server, and
 * passes the password to kpUtility::StorePassword.
 */
#include "wizard/framework/mvc/proxy/UserProxy.h"

#include "common/kpPreferences.h"
#include "common/kpUtility.h"
#include "wizard/framework/mvc/DTO/UserCredentialsDTO.h"
#include "wizard/framework/mvc/DTO/UserDTO.h"

#include <algorithm>

const std::string UserProxy::name = "UserProxy";

namespace
{
// A file-wide preferences object that lives for the program's life; onRegister reads it.
kpPreferences g_prefs;
}

UserProxy::UserProxy() : m_preferences(nullptr)
{
}

UserProxy::~UserProxy() = default;

std::string UserProxy::getName()
{
    return name;
}

void UserProxy::onRegister()
{
    m_preferences = &g_prefs;
    m_preferences->Read();
}

void UserProxy::GetUserList(std::list<UserDTO>& list)
{
    // Each stored entry becomes a UserDTO holding only a username.
    for (const std::string& entry : m_preferences->GetMultiStringValue("UserList"))
    {
        UserDTO user;
        user.username = entry;
        list.push_back(user);
    }
}

void UserProxy::GetPreferedUser(UserDTO& dto)
{
    dto.username = m_preferences->GetStringValue("username");
}

void UserProxy::SaveCredentials(const UserCredentialsDTO& credentials)
{
    auto users = m_preferences->GetMultiStringValue("UserList");
    // The find keeps the list free of duplicates, so saving the same user twice leaves one entry.
    if (std::find(users.begin(), users.end(), credentials.username) == users.end())
    {
        users.push_back(credentials.username);
        m_preferences->SetMultiStringValue("UserList", users);
    }
    m_preferences->SetStringValue("username", credentials.username.c_str());
    m_preferences->SetStringValue("subdomain", credentials.nestrelName.c_str());
    // The server name, user name and password are converted from UTF-8 into wxString before they
    // are stored.
    kpUtility::StorePassword(wxString::FromUTF8(credentials.nestrelName.c_str()),
                             wxString::FromUTF8(credentials.username.c_str()),
                             wxString::FromUTF8(credentials.password.c_str()));
}
