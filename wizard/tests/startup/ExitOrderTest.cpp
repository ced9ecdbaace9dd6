// OnExit deletes the registry singleton before the system settings. The
// executable replaces the global operator new and delete so the test sees
// the order in which the two objects are freed.
#include "wizard/StashwellApp.h"

#include "common/CRegistry.h"
#include "common/CSystemSettings.h"

#include "common/tests/registry/PreferenceFolders.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/socket.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<const void*> g_watched[2];
std::atomic<int> g_freedAt[2];
std::atomic<int> g_freeCount{0};

void noteFreed(const void* p)
{
    if (p == nullptr)
        return;
    // Watched once: the address may be handed out and freed again.
    for (int i = 0; i < 2; ++i)
    {
        const void* expected = p;
        if (g_watched[i].compare_exchange_strong(expected, nullptr))
            g_freedAt[i] = ++g_freeCount;
    }
}
}

// Out of line, so the compiler does not pair the malloc it sees here with the
// sized delete of a caller.
[[gnu::noinline]] void* operator new(std::size_t size)
{
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    noteFreed(p);
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    noteFreed(p);
    std::free(p);
}

TEST(StartupExit, OnExitDeletesTheRegistryBeforeTheSystemSettings)
{
    testfiles::PreferenceFolders folders;
    CSystemSettings::CreateInstance();
    CRegistry::CreateInstance();
    g_watched[0] = CRegistry::GetInstance();
    g_watched[1] = CSystemSettings::GetInstance();
    // The toolkit started as the entry starts it, and the socket layer as
    // OnInit starts it, for OnExit to shut down.
    wxApp::SetInstance(new StashwellApp);
    char name[] = "nestrel-setup";
    char* argv[] = {name, nullptr};
    int argc = 1;
    ASSERT_TRUE(wxEntryStart(argc, argv));
    wxSocketBase::Initialize();

    wxTheApp->OnExit();
    wxEntryCleanup();

    EXPECT_EQ(g_freedAt[0].load(), 1);
    EXPECT_EQ(g_freedAt[1].load(), 2);
}
