#pragma once

#include <wx/string.h>

#include <string>

// The settings file "settings.ini" beside the executable, and the
// executable's directory. The readers keep no state, so any thread may call
// them; the file is read afresh at every call. Only a regular file of at
// most 1 MiB is read; anything else in its place reads as a missing file.

// The default service domain: the central login service's domain when
// "settings.ini" names none.
extern const char* const kDefaultServiceDomain;

// The path separator of file paths.
extern const char g_PathSeparator;

namespace kpUtility
{
// Copies the value (or lpDefault) into lpReturnedString, at most nSize
// characters and a NUL; the buffer holds nSize + 1 bytes. Answers the length.
unsigned long GetPrivateProfileString(const char* lpAppName, const char* lpKeyName,
                                      const char* lpDefault, char* lpReturnedString,
                                      unsigned long nSize);

// The value as atoi reads it, or nDefault when the key is missing or empty.
unsigned int GetPrivateProfileInt(const char* lpAppName, const char* lpKeyName, int nDefault);

// The executable's directory ending in '/', or the empty text when it is
// longer than nLength characters; returns path.
char* GetAppPath(char* path, int nLength);

// What GetApplicationDirectory gives; returns path.
char* GetApp(char* path, int nLength);
}

// The executable's directory with its trailing '/' when it fits in nLength
// characters (path holds nLength + 1 bytes); otherwise the empty text, never
// a parent folder.
void GetApplicationDirectory(char* path, int nLength);

// The size of the file itself (a symbolic link is not followed); 0 when absent.
unsigned long GetFileSize(const char* filename);

// Asks for the user's attention.
void Bounce();

// The user's password for a server, kept in the user's keyring (the desktop's
// Secret Service): at most one item per server name and user name. Failures
// are silent: nothing stored, or the caller's text left as it was. A locked
// keyring may bring up the desktop's unlock dialogue; the call waits for it,
// up to a minute. Passwords are never written to the log. Intended for the
// user-interface thread.
namespace kpUtility
{
// Adds the item, or replaces the password of the one already there.
void StorePassword(const wxString& strSubDomain, const wxString& strUser, const wxString& strPassword);

// Sets strPassword to the stored password when there is one; otherwise
// leaves it unchanged.
void FetchPassword(const wxString& strSubDomain, const wxString& strUser, wxString& strPassword);

// Removes the user-branch registry value "<server>.<user>" under
// CRegistry::sKeyName, whatever the registry answers. The keyring is left
// alone.
void DeletePassword(const wxString& strSubDomain, const wxString& strUser);

// Replaces each ASCII letter by the one 13 places on in its alphabet, in
// place; case and every other character stay.
void rot13(wxString& strText);

// Opens an absolute http or https URL in the desktop's default browser and
// answers whether the opener could be started. Anything else (another
// scheme, no host, blanks, quotes, control or non-ASCII characters: encode
// them first) is refused with false and starts nothing.
bool OpenWeb(const char* url);

// Percent-encodes every byte but the ASCII letters and digits ("%2F", upper
// case digits).
std::string UriEncode(const std::string& sSrc);

// Turns each backslash of the NUL-terminated path into '/', in place; returns
// path (null stays null).
char* MakeBackslashForwardSlash(char* path);
}
