// Starts the toolkit, turns its assertions into test failures, then runs
// the tests. Tests that show windows run under an X server (with-xvfb).
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace
{
void failOnToolkitAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                         const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "toolkit assertion in " << func.utf8_str().data() << ": " << cond.utf8_str().data() << " "
        << msg.utf8_str().data();
}
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    // The program creates its preference files at start-up: keep every
    // toolkit test away from the real ones unless it chose folders itself.
    char scratch[] = "/tmp/kpwxtest.XXXXXX";
    const bool ownFolders = std::getenv("XDG_CONFIG_HOME") == nullptr && ::mkdtemp(scratch) != nullptr;
    if (ownFolders)
    {
        ::setenv("XDG_CONFIG_HOME", (std::string(scratch) + "/user").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (std::string(scratch) + "/machine").c_str(), 1);
    }

    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv))
    {
        fprintf(stderr, "cannot start the toolkit (is DISPLAY set?)\n");
        return 1;
    }
    wxSetAssertHandler(failOnToolkitAssert);
    wxLog::SetActiveTarget(new wxLogStderr());
    const int result = RUN_ALL_TESTS();
    if (ownFolders)
    {
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    }
#if defined(__SANITIZE_THREAD__)
    // The program's worker thread lives until the process ends; tearing the
    // toolkit's mutexes down under it is a race of the harness, not ours.
    std::fflush(nullptr);
    std::_Exit(result);
#endif
    wxEntryCleanup();
    return result;
}
