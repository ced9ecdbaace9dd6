// The toolkit's base (threads and their bookkeeping) for tests that need
// no display.
#include <gtest/gtest.h>

#include <wx/init.h>

namespace
{
class WxBaseEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(wxInitialize()); }
    void TearDown() override { wxUninitialize(); }
};

::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WxBaseEnvironment);
}
