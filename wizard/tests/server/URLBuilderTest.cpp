/*
 * Checks that the URL builder joins a base and a path as plain text, with no slash added, dropped
 * or merged, and that the central login URL takes its domain from the settings file beside the
 * test.
 */
#include "wizard/URLBuilder.h"

#include "common/framework/HTTP/HTTPInterface.h"

#include <gtest/gtest.h>

// settings.ini beside this test names "example.localhost:4443".
TEST(URLBuilder, JoinsTheTextsAsTheyStand)
{
    URLBuilder builder(nullptr);
    EXPECT_EQ(builder.buildCSLoginURL(), "https://www.example.localhost:4443/rest/1.0/sessions/nestrel");
    EXPECT_EQ(builder.buildCPELoginURL("https://nas1:1"), "https://nas1:1/api/2.0/rest/sessions");
    EXPECT_EQ(builder.buildFetchStashwellURL("https://nas1:1"), "https://nas1:1/api/2.0/rest/stashwell");
    EXPECT_EQ(builder.buildFetchUserURL("https://nas1:1", "/api/2.0/rest/users/a"),
              "https://nas1:1/api/2.0/rest/users/a");
    // The base's trailing slash and the path's leading slash are both kept, giving a double slash.
    // A path without a leading slash is glued straight on, and an empty base leaves the path
    // alone.
    EXPECT_EQ(builder.buildFetchUserURL("https://nas1:1/", "/u"), "https://nas1:1//u");
    EXPECT_EQ(builder.buildFetchUserURL("https://nas1:1", "u"), "https://nas1:1u");
    EXPECT_EQ(builder.buildCPELoginURL(""), "/api/2.0/rest/sessions");
}
