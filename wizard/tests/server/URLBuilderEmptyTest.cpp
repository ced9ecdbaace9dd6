#include "wizard/URLBuilder.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <string>

// settings.ini beside this test starts with an empty "Domain".
TEST(URLBuilder, AnEmptyDomainIsReadAgainByTheNextBuilder)
{
    EXPECT_EQ(URLBuilder(nullptr).buildCSLoginURL(), "https://www./rest/1.0/sessions/nestrel");
    const std::string settings = testfiles::executableDirectory() + "settings.ini";
    testfiles::writeFile(settings, "[Domain]\nDomain=later.localhost\n");
    EXPECT_EQ(URLBuilder(nullptr).buildCSLoginURL(), "https://www.later.localhost/rest/1.0/sessions/nestrel");
    testfiles::writeFile(settings, "[Domain]\nDomain=\n");
    // Read once it named a domain.
    EXPECT_EQ(URLBuilder(nullptr).buildCSLoginURL(), "https://www.later.localhost/rest/1.0/sessions/nestrel");
}
