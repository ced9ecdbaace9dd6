#pragma once

// The settings file "settings.ini" beside the executable, and the
// executable's directory. The readers keep no state, so any thread may call
// them; the file is read afresh at every call.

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

// The executable's directory ending in '/'; returns path.
char* GetAppPath(char* path, int nLength);

// What GetApplicationDirectory gives; returns path.
char* GetApp(char* path, int nLength);
}

// The executable's directory (keeping its trailing '/'), at most nLength
// characters of the executable's path taken.
void GetApplicationDirectory(char* path, int nLength);

// The size of the file itself (a symbolic link is not followed); 0 when absent.
unsigned long GetFileSize(const char* filename);

// Asks for the user's attention.
void Bounce();
