#pragma once

#include <wx/string.h>

#include <string>
#include <vector>

// The program's localized string tables, in place of the application
// package's: one GNU gettext catalog per language, msgid the key and msgstr
// the text, compiled to
//     <executable's directory>/locale/<language>/LC_MESSAGES/nestrel.mo
// English ("en") is the development language and the last table asked.
// Any thread may call these; the catalogs are loaded once per language list.

// The domain of the catalogs, the name of their ".mo" files.
extern const char* const kStringTableDomain;

// The languages whose tables are asked, best first and "en" last, taken from
// the environment as gettext takes it: LANGUAGE (a colon-separated list) when
// the messages locale (LC_ALL, else LC_MESSAGES, else LANG) is set and is not
// the C locale, else that locale alone. Each entry also brings its shorter
// forms: "fr_CA.UTF-8@euro" gives "fr_CA@euro", "fr@euro", "fr_CA", "fr".
std::vector<std::string> PreferredLanguages();

// The text of key in the first table of PreferredLanguages() that holds it,
// or key itself when none does.
wxString CopyLocalizedString(const wxString& key);
