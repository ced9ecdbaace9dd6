/*
 * Picks the messages locale from LC_ALL, then LC_MESSAGES, then LANG, and when it is not a C
 * locale expands each LANGUAGE entry, or the locale alone when LANGUAGE is empty, into its shorter
 * forms. addOnce keeps the list in first-seen order without duplicates, so an earlier entry's
 * forms outrank later ones.
 */
#include "common/linux/PreferredLanguages.h"

#include <cstdlib>

namespace
{
std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

bool isCLocale(const std::string& locale)
{
    // rfind with position 0 is a prefix test, so "C.UTF-8" also counts as the C locale, and so
    // does an empty value.
    return locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0;
}

void addOnce(std::vector<std::string>& list, const std::string& entry)
{
    if (entry.empty())
        return;
    for (const std::string& present : list)
        if (present == entry)
            return;
    list.push_back(entry);
}

// "ll_CC.codeset@modifier" and its shorter forms, most specific first; the
// codeset is dropped because every table is UTF-8.
void addWithShorterForms(std::vector<std::string>& list, const std::string& entry)
{
    if (isCLocale(entry))
        return;
    std::string name = entry;
    std::string modifier;
    const std::size_t at = name.find('@');
    if (at != std::string::npos)
    {
        modifier = name.substr(at);
        name.erase(at);
    }
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos)
        name.erase(dot);
    const std::size_t underscore = name.find('_');
    const std::string language = underscore != std::string::npos ? name.substr(0, underscore) : name;
    // An entry such as "_US" or "@euro" has no language part and adds nothing.
    if (language.empty())
        return;
    if (!modifier.empty())
    {
        addOnce(list, name + modifier);
        addOnce(list, language + modifier);
    }
    // For "pt.ISO-8859-1", name and language are both "pt", so the second call adds nothing.
    addOnce(list, name);
    addOnce(list, language);
}
}

std::vector<std::string> PreferredLanguages()
{
    std::string locale = environment("LC_ALL");
    if (locale.empty())
        locale = environment("LC_MESSAGES");
    if (locale.empty())
        locale = environment("LANG");

    std::vector<std::string> languages;
    if (!isCLocale(locale))
    {
        // As gettext does, LANGUAGE counts only beside a real locale.
        const std::string list = environment("LANGUAGE");
        if (list.empty())
            addWithShorterForms(languages, locale);
        std::size_t start = 0;
        // Empty fields, as in "de::fr" or after a trailing colon, reach addWithShorterForms as
        // empty strings, which the C-locale check drops.
        while (start < list.size())
        {
            std::size_t end = list.find(':', start);
            if (end == std::string::npos)
                end = list.size();
            addWithShorterForms(languages, list.substr(start, end - start));
            start = end + 1;
        }
    }
    // If "en" is already listed, it keeps its earlier place.
    addOnce(languages, "en");
    return languages;
}
