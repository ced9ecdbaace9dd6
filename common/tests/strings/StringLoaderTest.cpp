/*
 * Checks both string loaders: kpStringLoader, whose results are wxString, and kpStringLoaderSTD,
 * whose results are std::string. The fixture clears the four language variables so that lookups
 * start in English, and a test may plant a settings file whose ProductName and ServerDevice
 * replace %p and %v. Parameter tables cover marker substitution, arguments that do not fit a text,
 * and how the environment picks the French or English table and package image. The tests also
 * check the 255-, 1022- and 2999-byte limits, which must cut only between UTF-8 characters.
 */
#include "common/kpStringLoader.h"
#include "common/kpStringLoaderSTD.h"
#include "common/linux/LocalizedStrings.h"
#include "common/linux/PackageResources.h"
#include "common/linux/PreferredLanguages.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{
// Sets the language variables of the environment for one test and puts the
// old values back afterwards.
class LanguageEnvironment
{
public:
    // Saves each variable before unsetting it. A null entry records that the variable was absent,
    // so the destructor unsets it rather than giving it an empty value.
    LanguageEnvironment()
    {
        for (const char* name : kNames)
        {
            const char* value = std::getenv(name);
            m_saved.push_back(value != nullptr ? std::unique_ptr<std::string>(new std::string(value)) : nullptr);
            ::unsetenv(name);
        }
    }
    ~LanguageEnvironment()
    {
        for (std::size_t i = 0; i < kNames.size(); ++i)
        {
            // m_saved was filled in kNames order, so m_saved[i] belongs to kNames[i].
            if (m_saved[i])
                ::setenv(kNames[i], m_saved[i]->c_str(), 1);
            else
                ::unsetenv(kNames[i]);
        }
    }
    // Without copies, no second object can restore the same variables again.
    LanguageEnvironment(const LanguageEnvironment&) = delete;
    LanguageEnvironment& operator=(const LanguageEnvironment&) = delete;

    // "NAME=value NAME=value", blanks between.
    void set(const std::string& assignments)
    {
        // Splits on single blanks and skips any piece without '=', including the empty piece
        // between two blanks. For example, "LANG=C LANGUAGE=fr" sets LANG to C and LANGUAGE to fr.
        // Variables not named keep their current value, so a later call adds to an earlier one.
        std::size_t start = 0;
        while (start < assignments.size())
        {
            std::size_t end = assignments.find(' ', start);
            if (end == std::string::npos)
                end = assignments.size();
            const std::string assignment = assignments.substr(start, end - start);
            // Only the first '=' splits, so a value may itself hold '='.
            const std::size_t equals = assignment.find('=');
            if (equals != std::string::npos)
                ::setenv(assignment.substr(0, equals).c_str(), assignment.substr(equals + 1).c_str(), 1);
            // Steps past the blank. After the last piece, end equals size, so start passes it and
            // the loop ends.
            start = end + 1;
        }
    }

private:
    // The variables gettext consults for the message language; the constructor saves and clears
    // exactly these.
    const std::vector<const char*> kNames{"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::unique_ptr<std::string>> m_saved;
};

// Every test starts in English with no settings file.
class StringLoaderTest : public ::testing::Test
{
protected:
    // Kept in m_settings so that a test can rewrite the file later in the same test.
    void settings(const std::string& content) { m_settings.reset(new testfiles::SettingsFile(content)); }

    LanguageEnvironment environment;
    std::unique_ptr<testfiles::SettingsFile> m_settings;
};

// Gives UTF-8 bytes, so a wxString result compares with the same byte literals as the std form.
std::string utf8(const wxString& text)
{
    return text.utf8_string();
}

// FromUTF8 gives an empty string for invalid UTF-8. A non-empty text that converts to empty was
// therefore cut inside a character, and the empty text counts as valid on its own.
bool isUtf8(const std::string& text)
{
    return text.empty() || !wxString::FromUTF8(text).empty();
}
}

TEST_F(StringLoaderTest, KeyMissingFromEveryTableAnswersTheKeyItself)
{
    EXPECT_EQ(kpStringLoader::LoadString("IDS_NOT_THERE"), "IDS_NOT_THERE");
    EXPECT_EQ(kpStringLoaderSTD::LoadString("IDS_NOT_THERE"), "IDS_NOT_THERE");
    EXPECT_EQ(kpStringLoader::FormatString("IDS_NOT_THERE", 2u, "s"), "IDS_NOT_THERE");
    EXPECT_EQ(kpStringLoaderSTD::FormatString("IDS_NOT_THERE", 2u, "s"), "IDS_NOT_THERE");
}

// 777 is no key of the English table.
TEST_F(StringLoaderTest, NumberKeyIsLookedUpAsItsDecimalText)
{
    // The number is looked up as its decimal text. 4294967295 shows that the largest unsigned
    // 32-bit value keeps its digits, with no sign change.
    EXPECT_EQ(kpStringLoader::LoadString(777u), "777");
    EXPECT_EQ(kpStringLoaderSTD::LoadString(4294967295u), "4294967295");
    EXPECT_EQ(kpStringLoaderSTD::FormatString(777u, 1), "777");
}

TEST_F(StringLoaderTest, EnglishTableGivesTheProgramsTexts)
{
    EXPECT_EQ(kpStringLoader::LoadString("IDS_YES"), "Yes");
    EXPECT_EQ(kpStringLoader::LoadString("IDS_NO"), "No");
    EXPECT_EQ(kpStringLoader::LoadString("IDS_CANCEL"), "Cancel");
    EXPECT_EQ(kpStringLoader::LoadString("IDS_REQUIRES_LEOPARD_AND_UP"), "This program needs a newer system.");
}

// The empty msgid is each catalog's header, never a text.
TEST_F(StringLoaderTest, EmptyKeyAnswersEmptyText)
{
    EXPECT_EQ(kpStringLoaderSTD::LoadString(""), "");
    // A null ResIDType is answered the same as the empty key.
    EXPECT_EQ(kpStringLoaderSTD::LoadString(static_cast<ResIDType>(nullptr)), "");
}

// A key that no table holds is its own text, so the keys below are the texts
// under test.
struct Substitution
{
    const char* name;
    const char* settings; // nullptr: no settings file
    const char* text;
    const char* expected;
};

void PrintTo(const Substitution& row, std::ostream* out)
{
    *out << row.name;
}

// StringLoaderTest supplies the cleared environment and the settings helper; WithParamInterface
// supplies the row.
class SubstitutionTest : public StringLoaderTest, public ::testing::WithParamInterface<Substitution>
{
};

TEST_P(SubstitutionTest, ReplacesProductThenDeviceName)
{
    const Substitution& row = GetParam();
    if (row.settings != nullptr)
        settings(row.settings);
    // Both forms must substitute in the same way.
    EXPECT_EQ(kpStringLoaderSTD::LoadString(row.text), row.expected);
    EXPECT_EQ(utf8(kpStringLoader::LoadString(row.text)), row.expected);
}

// Trace of ProductHoldingVGetsTheDevice: %p becomes A%vB, then the device pass turns that %v into
// S, giving ASB. The product pass is not repeated, so X%pY keeps its %p.
INSTANTIATE_TEST_SUITE_P(
    Rules, SubstitutionTest,
    ::testing::Values(
        Substitution{"NoSettingsFile", nullptr, "%p is ready", "Nestrel is ready"},
        Substitution{"DeviceDefaultsToProduct", "[Default]\nProductName=Box\n", "%v found", "Box found"},
        Substitution{"EveryMarker", "[Default]\nProductName=Box\nServerDevice=Dev\n", "%p, %p and %v",
                     "Box, Box and Dev"},
        Substitution{"ProductHoldingPIsInsertedOnce", "[Default]\nProductName=X%pY\n", "[%p]", "[X%pY]"},
        Substitution{"ProductHoldingVGetsTheDevice", "[Default]\nProductName=A%vB\nServerDevice=S\n", "%p",
                     "ASB"},
        Substitution{"DeviceHoldingVIsInsertedOnce", "[Default]\nServerDevice=S%vT\n", "%v", "S%vT"},
        Substitution{"OtherPercentsStay", "[Default]\nProductName=Box\n", "100% %s %P", "100% %s %P"},
        Substitution{"EmptyProduct", "[Default]\nProductName=\n", "<%p|%v>", "<|>"}),
    [](const ::testing::TestParamInfo<Substitution>& info) { return std::string(info.param.name); });

TEST_F(StringLoaderTest, NamesAreReadAgainForEveryText)
{
    settings("[Default]\nProductName=One\n");
    EXPECT_EQ(kpStringLoaderSTD::LoadString("%p"), "One");
    // Rewriting the file between two calls shows that no earlier value is cached.
    m_settings->rewrite("[Default]\nProductName=Two\n");
    EXPECT_EQ(kpStringLoaderSTD::LoadString("%p"), "Two");
}

TEST_F(StringLoaderTest, NamesAreCutAt255BytesNeverInsideACharacter)
{
    // 300 plain bytes are cut to 255.
    settings("[Default]\nProductName=" + std::string(300, 'x') + "\n");
    EXPECT_EQ(kpStringLoaderSTD::LoadString("%p"), std::string(255, 'x'));

    std::string accented;
    for (int i = 0; i < 200; ++i)
        accented += "\xC3\xA9"; // é, two bytes
    m_settings->rewrite("[Default]\nProductName=" + accented + "\n");
    const std::string product = kpStringLoaderSTD::LoadString("%p");
    // 200 two-byte é make 400 bytes, and 255 would split the 128th character. The cut is therefore
    // 254 bytes, which the toolkit form counts as 127 characters.
    EXPECT_EQ(product, accented.substr(0, 254));
    EXPECT_EQ(kpStringLoader::LoadString("%p").length(), 127u);
}

TEST_F(StringLoaderTest, NameThatIsNotUtf8IsReadAsLatin1)
{
    // A lone E9 byte is invalid UTF-8, so it is taken as Latin-1 é and returned as C3 A9.
    settings("[Default]\nProductName=Caf\xE9\n");
    EXPECT_EQ(kpStringLoaderSTD::LoadString("%p!"), "Caf\xC3\xA9!");
}

TEST_F(StringLoaderTest, TableTextUpTo1022BytesIsWholeAndLongerIsCutAtACharacter)
{
    // A key no table holds is its own text, so this tests the text limit itself: 1022 bytes pass
    // whole and 1500 are cut to 1022. 400 three-byte euros make 1200 bytes, and 1022 would split
    // the 341st, so the cut stops at 340 × 3 = 1020.
    const std::string fits(1022, 'k');
    EXPECT_EQ(kpStringLoaderSTD::LoadString(fits.c_str()), fits);
    const std::string longer(1500, 'k');
    EXPECT_EQ(kpStringLoaderSTD::LoadString(longer.c_str()), fits);

    std::string euros;
    for (int i = 0; i < 400; ++i)
        euros += "\xE2\x82\xAC"; // €, three bytes
    const std::string cut = kpStringLoaderSTD::LoadString(euros.c_str());
    EXPECT_EQ(cut, euros.substr(0, 1020));
    EXPECT_TRUE(isUtf8(cut));
}

TEST_F(StringLoaderTest, FormatsANumberAndATextOfAnyStringType)
{
    EXPECT_EQ(kpStringLoader::FormatString("Found %u server%s", 2u, "s"), "Found 2 servers");
    EXPECT_EQ(kpStringLoader::FormatString("Found %u server%s", 1u, ""), "Found 1 server");
    EXPECT_EQ(kpStringLoaderSTD::FormatString("Found %u server%s", 2u, "s"), "Found 2 servers");

    // The %s argument may be a std::string, a char array, a const char* or a wxString, and each
    // must give the same text.
    const std::string suffix = "s";
    char buffer[256] = "s";
    const char* pointer = buffer;
    EXPECT_EQ(kpStringLoader::FormatString("Found %u server%s", 3u, suffix), "Found 3 servers");
    EXPECT_EQ(kpStringLoader::FormatString("Found %u server%s", 3u, buffer), "Found 3 servers");
    EXPECT_EQ(kpStringLoader::FormatString("Found %u server%s", 3u, pointer), "Found 3 servers");
    EXPECT_EQ(kpStringLoader::FormatString("Found %u server%s", 3u, wxString("s")), "Found 3 servers");
    EXPECT_EQ(utf8(kpStringLoader::FormatString("at %s", "caf\xC3\xA9")), "at caf\xC3\xA9");
}

TEST_F(StringLoaderTest, FormatsTheSearchTextsOfTheEnglishTable)
{
    settings("[Default]\nProductName=Box\n");
    // Box replaces the table text's %p before 2u and "s" fill its conversions.
    EXPECT_EQ(kpStringLoader::FormatString("IDS_SEARCH_IN_PROGRESS", 2u, "s"),
              "Looking for Box servers on your network: 2 servers found so far.");
    EXPECT_EQ(kpStringLoader::FormatString("IDS_SEARCH_COMPLETE", 1u, ""), "Search complete: 1 Box server found.");
}

TEST_F(StringLoaderTest, PercentInANameIsLiteralText)
{
    // As conversions these would read arguments that were never passed.
    settings("[Default]\nProductName=%s%n%s 100%\nServerDevice=%p%v%d\n");
    // IDS_SEARCH_COMPLETE names the device, so %p%v%d in ServerDevice appears as it is: inserted
    // names are neither substituted again nor treated as conversions. Only 3u and "s" are
    // consumed.
    EXPECT_EQ(kpStringLoader::FormatString("IDS_SEARCH_COMPLETE", 3u, "s"),
              "Search complete: 3 %p%v%d servers found.");
    EXPECT_EQ(kpStringLoader::FormatString("%p has %u", 4u), "%s%n%s 100% has 4");
    EXPECT_EQ(kpStringLoaderSTD::FormatString("%p has %u", 4u), "%s%n%s 100% has 4");
    EXPECT_EQ(kpStringLoader::FormatString("%p"), "%s%n%s 100%");
    EXPECT_EQ(kpStringLoaderSTD::LoadString("%p"), "%s%n%s 100%");
}

TEST_F(StringLoaderTest, DoublePercentOfTheTextIsOnePercent)
{
    // %% is the only escape the text itself uses; it comes out as one percent sign.
    EXPECT_EQ(kpStringLoader::FormatString("100%% of %u", 5u), "100% of 5");
}

// The arguments are checked against the text's conversions; a text they do
// not fit is shown as loaded instead of reading what was never passed.
struct Mismatch
{
    const char* name;
    // A function, so each row can call FormatString with its own mix of argument types.
    wxString (*format)();
    const char* expected;
};

void PrintTo(const Mismatch& row, std::ostream* out)
{
    *out << row.name;
}

class MismatchTest : public StringLoaderTest, public ::testing::WithParamInterface<Mismatch>
{
};

TEST_P(MismatchTest, AnswersTheTextUnformatted)
{
    EXPECT_EQ(GetParam().format(), GetParam().expected);
}

// In LongForAnInt, %d takes an int, so 7L does not fit even though its value would.
INSTANTIATE_TEST_SUITE_P(
    Arguments, MismatchTest,
    ::testing::Values(
        Mismatch{"TextForANumber", [] { return kpStringLoader::FormatString("%u of %s", "two", 2u); },
                 "%u of %s"},
        Mismatch{"TooFewArguments", [] { return kpStringLoader::FormatString("%u and %u", 1u); }, "%u and %u"},
        Mismatch{"NoArguments", [] { return kpStringLoader::FormatString("%s"); }, "%s"},
        Mismatch{"LongForAnInt", [] { return kpStringLoader::FormatString("%d", 7L); }, "%d"},
        Mismatch{"NumberForAText", [] { return kpStringLoader::FormatString("[%s]", 7u); }, "[%s]"}),
    [](const ::testing::TestParamInfo<Mismatch>& info) { return std::string(info.param.name); });

TEST_F(StringLoaderTest, ExtraArgumentsAreUnused)
{
    // The conversions are satisfied by 1u; "more" and 2.5 are ignored rather than rejected.
    EXPECT_EQ(kpStringLoader::FormatString("%u only", 1u, "more", 2.5), "1 only");
}

TEST_F(StringLoaderTest, StdFormatIsCutAt2999BytesNeverInsideACharacter)
{
    // 5000 bytes are cut to 2999, and exactly 2999 pass whole.
    EXPECT_EQ(kpStringLoaderSTD::FormatString("%s", std::string(5000, 'x')), std::string(2999, 'x'));
    EXPECT_EQ(kpStringLoaderSTD::FormatString("%s", std::string(2999, 'x')), std::string(2999, 'x'));

    std::string accented;
    for (int i = 0; i < 2000; ++i)
        accented += "\xC3\xA9";
    const std::string cut = kpStringLoaderSTD::FormatString("%s", accented);
    // 2000 é make 4000 bytes, and 2999 would split the 1500th character, so 2998 bytes remain.
    EXPECT_EQ(cut, accented.substr(0, 2998));
    EXPECT_TRUE(isUtf8(cut));

    // The toolkit form has no limit.
    EXPECT_EQ(kpStringLoader::FormatString("%s", std::string(5000, 'x')).length(), 5000u);
}

// The user's language comes from the environment as gettext takes it; the
// tables are English and, for the tests, French without "IDS_NO". The
// package's images are chosen by the same rule, so each row also names the
// localization whose image is shown beside the texts.
struct Language
{
    const char* name;
    const char* environment;
    const char* yes;
    const char* images;
};

void PrintTo(const Language& row, std::ostream* out)
{
    *out << row.name;
}

class LanguageTest : public StringLoaderTest, public ::testing::WithParamInterface<Language>
{
protected:
    // Each image's content is its localization's name, so the chosen path shows which folder the
    // rule picked.
    LanguageTest()
    {
        for (const char* localization : {"en", "fr"})
        {
            std::filesystem::create_directories(resources() + localization);
            testfiles::writeFile(resources() + localization + "/wizard.png", localization);
        }
    }
    ~LanguageTest() override
    {
        // Errors are ignored so that cleanup never throws from a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(resources(), ignored);
    }

    static std::string resources() { return testfiles::executableDirectory() + "resources/"; }
};

TEST_P(LanguageTest, UsersLanguageWinsAndEnglishFillsIn)
{
    // The constructor has already cleared the four variables, so only the row's assignments are in
    // effect.
    environment.set(GetParam().environment);
    EXPECT_EQ(utf8(kpStringLoader::LoadString("IDS_YES")), GetParam().yes);
    // The French table has no IDS_NO, so English fills in for every row.
    EXPECT_EQ(kpStringLoader::LoadString("IDS_NO"), "No");
    EXPECT_EQ(kpStringLoader::LoadString("IDS_NOT_THERE"), "IDS_NOT_THERE");
    // The image follows the same language choice as the texts.
    EXPECT_EQ(PackageBitmapPath("wizard.png"), resources() + GetParam().images + "/wizard.png");
}

// In LanguageListIgnoredInTheCLocale, LANG=C makes the locale C, where LANGUAGE is not consulted,
// so English is used. LanguageListAloneIsIgnored behaves the same way, because no locale variable
// also means the C locale.
INSTANTIATE_TEST_SUITE_P(
    Environments, LanguageTest,
    ::testing::Values(Language{"Unset", "", "Yes", "en"}, Language{"French", "LANG=fr_FR.UTF-8", "Oui", "fr"},
                      Language{"NoTableIsEnglish", "LANG=de_DE.UTF-8", "Yes", "en"},
                      Language{"LanguageListIsSearchedInOrder", "LANG=de_DE.UTF-8 LANGUAGE=de:fr_BE:en", "Oui", "fr"},
                      Language{"LanguageListBeforeLang", "LANG=fr_FR.UTF-8 LANGUAGE=en", "Yes", "en"},
                      Language{"LanguageListIgnoredInTheCLocale", "LANG=C LANGUAGE=fr", "Yes", "en"},
                      Language{"LanguageListAloneIsIgnored", "LANGUAGE=fr", "Yes", "en"},
                      Language{"LcAllBeforeLang", "LC_ALL=fr_CA.UTF-8 LANG=de_DE.UTF-8", "Oui", "fr"},
                      Language{"LcMessagesBeforeLang", "LC_MESSAGES=de_DE.UTF-8 LANG=fr_FR.UTF-8", "Yes", "en"},
                      Language{"LcMessagesBesideACLang", "LC_MESSAGES=fr_BE.UTF-8 LANG=C", "Oui", "fr"},
                      Language{"CLocaleIsEnglish", "LC_ALL=C.UTF-8 LANG=fr_FR.UTF-8 LANGUAGE=fr", "Yes", "en"}),
    [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

TEST_F(StringLoaderTest, LanguageVariantsLeadToTheBaseLanguageThenEnglish)
{
    environment.set("LANG=fr_CA.UTF-8@euro");
    // The codeset is dropped. fr_CA@euro is tried first, then the modifier is kept without the
    // territory, then the territory without the modifier, then base fr, and en is added last.
    EXPECT_EQ(PreferredLanguages(), (std::vector<std::string>{"fr_CA@euro", "fr@euro", "fr_CA", "fr", "en"}));
    environment.set("LANGUAGE=pt_BR:pt:en:de");
    // LANG from the line above is still set, so the list is honored. Because it already holds en,
    // its order is kept and no en is added.
    EXPECT_EQ(PreferredLanguages(), (std::vector<std::string>{"pt_BR", "pt", "en", "de"}));
}

TEST_F(StringLoaderTest, TranslationMayReorderTheArguments)
{
    environment.set("LANG=fr_FR.UTF-8");
    // The one "s" argument appears twice in the French result (serveurs, trouvés), so the
    // translation must refer to its arguments by position.
    EXPECT_EQ(utf8(kpStringLoader::FormatString("IDS_SEARCH_COMPLETE", 2u, "s")),
              "Recherche termin\xC3\xA9" "e : 2 serveurs Nestrel trouv\xC3\xA9s.");
    EXPECT_EQ(kpStringLoaderSTD::FormatString("IDS_SEARCH_COMPLETE", 1u, ""),
              "Recherche termin\xC3\xA9" "e : 1 serveur Nestrel trouv\xC3\xA9.");
}
