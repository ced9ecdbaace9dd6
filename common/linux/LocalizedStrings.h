#pragma once

#include <wx/string.h>

// The program's localized string tables, in place of the application
// package's: one GNU gettext catalog per language, msgid the key and msgstr
// the text, compiled to
//     <executable's directory>/locale/<language>/LC_MESSAGES/nestrel.mo
// The tables are asked in the order of PreferredLanguages(); English ("en")
// is the development language and the last table asked.
// Any thread may call these; the catalogs are loaded once per language list.

// The domain of the catalogs, the name of their ".mo" files.
extern const char* const kStringTableDomain;

// The text of key in the first table of PreferredLanguages() that holds it,
// or key itself when none does.
wxString CopyLocalizedString(const wxString& key);
