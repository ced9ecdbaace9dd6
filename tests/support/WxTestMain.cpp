// Starts the toolkit, turns its assertions into test failures, then runs
// the tests. Tests that show windows run under an X server (with-xvfb).
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>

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

    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv))
    {
        fprintf(stderr, "cannot start the toolkit (is DISPLAY set?)\n");
        return 1;
    }
    wxSetAssertHandler(failOnToolkitAssert);
    wxLog::SetActiveTarget(new wxLogStderr());
    const int result = RUN_ALL_TESTS();
#if defined(__SANITIZE_THREAD__)
    // The program's worker thread lives until the process ends; tearing the
    // toolkit's mutexes down under it is a race of the harness, not ours.
    std::fflush(nullptr);
    std::_Exit(result);
#endif
    wxEntryCleanup();
    return result;
}
