#pragma once

#include <string>
#include <vector>

// The one rule by which the program picks its localization, for the string
// tables and the package's resources alike.
//
// The languages the user asks for, best first and "en" last, taken from the
// environment as gettext takes it: LANGUAGE (a colon-separated list) when
// the messages locale (LC_ALL, else LC_MESSAGES, else LANG) is set and is not
// the C locale, else that locale alone; the C locale asks for English only.
// Each entry also brings its shorter forms: "fr_CA.UTF-8@euro" gives
// "fr_CA@euro", "fr@euro", "fr_CA", "fr". Any thread may call it.
std::vector<std::string> PreferredLanguages();
