#include "wizard/URLBuilder.h"

#include <gtest/gtest.h>

// No settings.ini beside this test: the built-in domain.
TEST(URLBuilder, WithoutSettingsTheDefaultDomain)
{
    EXPECT_EQ(URLBuilder(nullptr).buildCSLoginURL(), "https://www.nestrel.com/rest/1.0/sessions/nestrel");
}
