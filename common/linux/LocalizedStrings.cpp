#include "common/linux/LocalizedStrings.h"

#include "common/kpUtility.h"

#include <wx/log.h>
#include <wx/translation.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <mutex>

const char* const kStringTableDomain = "nestrel";

namespace
{
std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

bool isCLocale(const std::string& locale)
{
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
// codeset is dropped because every catalog is compiled to UTF-8.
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
    if (language.empty())
        return;
    if (!modifier.empty())
    {
        addOnce(list, name + modifier);
        addOnce(list, language + modifier);
    }
    addOnce(list, name);
    addOnce(list, language);
}

std::string catalogFolder()
{
    char dir[256] = {};
    kpUtility::GetAppPath(dir, 255);
    return std::string(dir) + "locale/";
}

// Hands the toolkit's translations the one catalog file of one language,
// whatever name variant of the language they ask for.
class CatalogFileLoader : public wxTranslationsLoader
{
public:
    CatalogFileLoader(const std::string& file, const std::string& language)
        : m_file(wxString::FromUTF8(file)), m_language(wxString::FromUTF8(language))
    {
    }

    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString&) override
    {
        return wxMsgCatalog::CreateFromFile(m_file, domain);
    }

    wxArrayString GetAvailableTranslations(const wxString&) const override
    {
        wxArrayString languages;
        languages.push_back(m_language);
        return languages;
    }

private:
    wxString m_file;
    wxString m_language;
};

// The tables of one language list, best first, kept until the list or the
// folder changes.
struct Tables
{
    std::string folder;
    std::vector<std::string> languages;
    std::vector<std::unique_ptr<wxTranslations>> tables;
    bool loaded = false;
};

std::mutex g_tablesLock;
Tables g_tables;

void load(Tables& tables)
{
    // A missing or damaged catalog only means a language without a table;
    // the toolkit would otherwise report it in a log window.
    wxLogNull quiet;
    tables.tables.clear();
    for (const std::string& language : tables.languages)
    {
        const std::string file =
            tables.folder + language + "/LC_MESSAGES/" + kStringTableDomain + ".mo";
        if (::access(file.c_str(), R_OK) != 0)
            continue;
        std::unique_ptr<wxTranslations> table(new wxTranslations);
        table->SetLoader(new CatalogFileLoader(file, language));
        table->SetLanguage(wxString::FromUTF8(language));
        if (table->AddCatalog(kStringTableDomain))
            tables.tables.push_back(std::move(table));
    }
    tables.loaded = true;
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
        while (start < list.size())
        {
            std::size_t end = list.find(':', start);
            if (end == std::string::npos)
                end = list.size();
            addWithShorterForms(languages, list.substr(start, end - start));
            start = end + 1;
        }
    }
    addOnce(languages, "en");
    return languages;
}

wxString CopyLocalizedString(const wxString& key)
{
    std::vector<std::string> languages = PreferredLanguages();
    std::string folder = catalogFolder();

    std::lock_guard<std::mutex> guard(g_tablesLock);
    if (!g_tables.loaded || g_tables.languages != languages || g_tables.folder != folder)
    {
        g_tables.languages = std::move(languages);
        g_tables.folder = std::move(folder);
        load(g_tables);
    }
    for (const auto& table : g_tables.tables)
        if (const wxString* text = table->GetTranslatedString(key, kStringTableDomain))
            return *text;
    return key;
}
