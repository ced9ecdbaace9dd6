// The toolkit's base (threads and their bookkeeping) for tests that need
// no display.
#include "locator/tests/support/ListenerThreads.h"

#include <gtest/gtest.h>

#include <wx/init.h>

namespace
{
class WxBaseEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(wxInitialize()); }
    void TearDown() override
    {
        EXPECT_TRUE(locatortest::waitForListenerThreadsToEnd()) << "a listener thread is still running";
        wxUninitialize();
    }
};

::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WxBaseEnvironment);
}
