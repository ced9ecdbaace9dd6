#include "common/linux/LocalizedStrings.h"

#include "common/linux/ApplicationDirectory.h"
#include "common/linux/PreferredLanguages.h"

#include <wx/log.h>
#include <wx/translation.h>

#include <unistd.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

const char* const kStringTableDomain = "nestrel";

namespace
{
// Empty when the program's folder cannot be named: then no table is read.
std::string catalogFolder()
{
    const std::string dir = ApplicationDirectoryPath();
    return dir.empty() ? std::string() : dir + "locale/";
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
    tables.loaded = true;
    if (tables.folder.empty())
        return;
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
}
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
