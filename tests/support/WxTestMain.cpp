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

#if defined(__SANITIZE_ADDRESS__)
#define KP_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KP_LEAK_CHECKED 1
#endif
#endif
#ifndef KP_LEAK_CHECKED
#define KP_LEAK_CHECKED 0
#endif
#if KP_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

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
    // The program's worker thread is detached and lives until the process
    // ends, and it may still be unwinding the request whose answer ended the
    // last test. Tearing the toolkit and the static objects it uses down
    // under it is a race of the harness, not of the program, so the process
    // ends here, after the leak check that exit would have run.
    int status = result;
#if KP_LEAK_CHECKED
    if (__lsan_do_recoverable_leak_check() != 0)
        status = 23;
#endif
    std::fflush(nullptr);
    std::_Exit(status);
}
