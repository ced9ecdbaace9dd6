/*
 * Tests the two bundled-file bitmap handlers and the localized resource lookup behind
 * LoadBitmapOfType. The suite registers the handlers once. Each test sends logging into an
 * ErrorCounter, so a failed load can be checked for silence, and pins the locale environment so
 * English is chosen unless the test changes LANGUAGE. Tests that need other languages write small
 * images under resources/de or resources/fr, and the destructor removes those directories so later
 * tests see only the packaged files.
 */
#include "common/kpBMPBundledFileHandler.h"
#include "common/kpPNGBundledFileHandler.h"
#include "common/linux/PackageResources.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/log.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{
// Counts the errors the toolkit would show the user in a dialog.
class ErrorCounter : public wxLog
{
public:
    // Incremented for every record at warning level or worse; each fixture starts a fresh counter
    // at zero.
    int errors = 0;

protected:
    void DoLogRecord(wxLogLevel level, const wxString&, const wxLogRecordInfo&) override
    {
        // Lower wxLogLevel values are more severe, so this counts fatal errors, errors and
        // warnings, and ignores messages and info.
        if (level <= wxLOG_Warning)
            ++errors;
    }
};

class BitmapTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // As StashwellApp::Initialize registers them.
        if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
            wxImage::AddHandler(new wxPNGHandler);
        wxBitmap::AddHandler(new kpBMPBundledFileHandler);
        wxBitmap::AddHandler(new kpPNGBundledFileHandler);
    }

    // LANGUAGE counts only beside a locale that is not C, as for the texts.
    BitmapTest() : previous(wxLog::SetActiveTarget(&counter))
    {
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
        ::setenv("LANG", "en_US.UTF-8", 1);
        ::setenv("LANGUAGE", "en", 1);
    }
    // Restores the previous log target before the counter it points to is destroyed with the
    // fixture.
    ~BitmapTest() override
    {
        wxLog::SetActiveTarget(previous);
        ::unsetenv("LANGUAGE");
        ::unsetenv("LANG");
        // The error_code overload keeps remove_all from throwing when a directory was never
        // created.
        std::error_code ignored;
        for (const char* language : {"de", "fr"})
            std::filesystem::remove_all(resources() + language, ignored);
    }

    // The directory of the running test binary plus resources/, with a trailing slash, so a
    // language name is appended directly.
    static std::string resources() { return testfiles::executableDirectory() + "resources/"; }

    // A small image of one colour as a package resource of the language.
    static void addResource(const char* language, const char* name, int width, wxBitmapType format)
    {
        // Filled with one colour so the loaded width alone identifies which language's file was
        // picked, as in the test that compares 9, 11 and 150.
        std::filesystem::create_directories(resources() + language);
        wxImage image(width, 4);
        image.SetRGB(wxRect(0, 0, width, 4), 200, 10, 10);
        ASSERT_TRUE(image.SaveFile(resources() + language + "/" + name, format));
    }

    // The handlers' own type codes, not the toolkit's wxBITMAP_TYPE_PNG/BMP; FindHandler and
    // LoadBitmapOfType select by these.
    static wxBitmapType png() { return static_cast<wxBitmapType>(kpPNGBundledFileHandler::BitmapType); }
    static wxBitmapType bmp() { return static_cast<wxBitmapType>(kpBMPBundledFileHandler::BitmapType); }

    ErrorCounter counter;
    wxLog* previous;
};
}

TEST_F(BitmapTest, HandlersAreRegisteredUnderTheirTypes)
{
    wxBitmapHandler* pngHandler = wxBitmap::FindHandler(png());
    ASSERT_NE(pngHandler, nullptr);
    EXPECT_EQ(pngHandler->GetName(), "Quenlor Bundled PNG resource");
    EXPECT_EQ(pngHandler->GetExtension(), "png");
    EXPECT_STREQ(pngHandler->GetClassInfo()->GetClassName(), L"kpPNGBundledFileHandler");
    wxBitmapHandler* bmpHandler = wxBitmap::FindHandler(bmp());
    ASSERT_NE(bmpHandler, nullptr);
    EXPECT_EQ(bmpHandler->GetName(), "Quenlor Bundled BMP resource");
    EXPECT_EQ(bmpHandler->GetExtension(), "bmp");
}

TEST_F(BitmapTest, WizardImageLoadsFromThePackageByItsBareName)
{
    const wxBitmap bitmap = LoadBitmapOfType("wizard.png", png());
    ASSERT_TRUE(bitmap.IsOk());
    wxImage expected(resources() + "en/wizard.png", wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(expected.IsOk());
    EXPECT_EQ(bitmap.GetWidth(), expected.GetWidth());
    EXPECT_EQ(bitmap.GetHeight(), expected.GetHeight());
    const wxImage loaded = bitmap.ConvertToImage();
    // RGB data is 3 bytes per pixel, so this compares every pixel of the packaged English image
    // with the loaded one.
    EXPECT_EQ(0, std::memcmp(loaded.GetData(), expected.GetData(), 3u * expected.GetWidth() * expected.GetHeight()));
    EXPECT_EQ(counter.errors, 0);
}

TEST_F(BitmapTest, DirectoryPartOfTheNameIsIgnored)
{
    const wxBitmap bitmap = LoadBitmapOfType("images/wizard.png", png());
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_EQ(bitmap.GetWidth(), LoadBitmapOfType("wizard.png", png()).GetWidth());
}

TEST_F(BitmapTest, MissingResourceAnswersFalseLeavesTheBitmapAndShowsNothing)
{
    wxBitmap bitmap(7, 3);
    // The bitmap keeps its 7 by 3 size after a failed load, and no error is logged, so nothing
    // would reach a dialog.
    EXPECT_FALSE(wxBitmap::FindHandler(png())->LoadFile(&bitmap, "absent.png", png(), -1, -1));
    EXPECT_EQ(bitmap.GetWidth(), 7);
    EXPECT_FALSE(LoadBitmapOfType("absent.png", png()).IsOk());
    EXPECT_EQ(counter.errors, 0);
}

TEST_F(BitmapTest, PngGivenToTheBmpHandlerFails)
{
    wxBitmap bitmap(7, 3);
    // PNG bytes under the BMP handler's type must fail quietly, leaving the bitmap as it was.
    EXPECT_FALSE(wxBitmap::FindHandler(bmp())->LoadFile(&bitmap, "wizard.png", bmp(), -1, -1));
    EXPECT_EQ(bitmap.GetWidth(), 7);
    EXPECT_EQ(counter.errors, 0);
}

TEST_F(BitmapTest, BmpHandlerLoadsABmpResource)
{
    addResource("de", "side.bmp", 5, wxBITMAP_TYPE_BMP);
    ::setenv("LANGUAGE", "de", 1);
    const wxBitmap bitmap = LoadBitmapOfType("side.bmp", bmp());
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_EQ(bitmap.GetWidth(), 5);
}

TEST_F(BitmapTest, SaveFileAnswersFalse)
{
    wxBitmap bitmap(4, 4);
    EXPECT_FALSE(wxBitmap::FindHandler(png())->SaveFile(&bitmap, "wizard.png", png(), nullptr));
    EXPECT_FALSE(wxBitmap::FindHandler(bmp())->SaveFile(&bitmap, "x.bmp", bmp(), nullptr));
}

TEST_F(BitmapTest, UsersFirstPreferredLocalizationWinsWithEnglishAsFallback)
{
    addResource("de", "wizard.png", 9, wxBITMAP_TYPE_PNG);
    addResource("fr", "other.png", 11, wxBITMAP_TYPE_PNG);

    ::setenv("LANGUAGE", "de_AT:fr", 1);
    // Only the first entry of the colon-separated list counts, with its region part dropped: de_AT
    // gives de.
    EXPECT_EQ(PreferredLocalization(), "de");
    EXPECT_EQ(LoadBitmapOfType("wizard.png", png()).GetWidth(), 9);

    ::setenv("LANGUAGE", "fr", 1);
    EXPECT_EQ(PreferredLocalization(), "fr");
    EXPECT_EQ(LoadBitmapOfType("other.png", png()).GetWidth(), 11);
    // French holds no wizard.png: the English one serves.
    EXPECT_EQ(LoadBitmapOfType("wizard.png", png()).GetWidth(), 150);

    ::setenv("LANGUAGE", "ja", 1);
    // No ja resource directory exists, and the lookup expects the English default.
    EXPECT_EQ(PreferredLocalization(), "en");
}
