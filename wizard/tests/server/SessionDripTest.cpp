// A central service that drips its answer, faster than the low-speed limit
// but slower than any patience: the session's login ends with the stalled
// transfer's failure once its client's low-speed time has passed in all.
// The session here has a time of two seconds in place of the wizard's 300.

#include "wizard/framework/mvc/DTO/UserCredentialsDTO.h"

#include "common/QuenlorException.h"

#include "NestrelSim.h"
#include "SessionHarness.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <string>
#include <vector>

namespace
{
class QuickSession : public SessionProxy
{
public:
    QuickSession() : SessionProxy(2) {}
};
}

TEST(SessionDrip, LoginEndsWithTheStalledTransfersFailure)
{
    curl_global_init(CURL_GLOBAL_ALL);
    testpeer::NestrelSim sim({"admin:Adm1n-Pw:admin"});
    const testfiles::SettingsFile settings("[Domain]\nDomain=" + sim.domain() + "\n");
    SessionHarness harness(new QuickSession());

    // The central service's answer, three bytes every tenth of a second:
    // 30 a second, above the low-speed limit of 10, for about five seconds.
    sim.setFaults(R"({"central": {"kind": "pieces", "size": 3, "pause": 0.1}})");
    UserCredentialsDTO credentials;
    credentials.nestrelName = "nas1";
    credentials.username = "admin";
    credentials.password = "Adm1n-Pw";
    harness.session->GetAuthentication(credentials);

    ASSERT_EQ(harness.recorder->names(), std::vector<std::string>{"AuthenticationFailure"});
    const QuenlorException* error = harness.recorder->results.at(0).error();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetError(), QuenlorException::CurlError);
    EXPECT_EQ(error->GetNativeError(), CURLE_OPERATION_TIMEDOUT);
    EXPECT_STREQ(error->what(), "Timeout was reached");
}
