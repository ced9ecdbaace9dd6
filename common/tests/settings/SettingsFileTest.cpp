#include "common/kpUtility.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string readString(const char* section, const char* key, const char* fallback = "fallback")
{
    char buffer[256] = {};
    kpUtility::GetPrivateProfileString(section, key, fallback, buffer, 255);
    return buffer;
}

int readInt(const char* section, const char* key, int fallback)
{
    return static_cast<int>(kpUtility::GetPrivateProfileInt(section, key, fallback));
}
}

TEST(AppPath, IsTheExecutablesDirectoryWithTrailingSlash)
{
    char path[256] = {};
    EXPECT_EQ(kpUtility::GetAppPath(path, 255), path);
    const std::string dir = path;
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_TRUE(testfiles::exists(dir + "common_settings"));

    char app[256] = {};
    kpUtility::GetApp(app, 255);
    EXPECT_EQ(dir, app);
}

TEST(AppPath, LongExecutablePathIsCutBeforeTheDirectoryIsTaken)
{
    char path[256] = {};
    GetApplicationDirectory(path, 4);
    // At most four characters of the path, then cut after a '/' inside them.
    EXPECT_LE(std::string(path).size(), 4u);
    EXPECT_EQ(path[0], '/');
}

TEST(SettingsFile, MissingFileGivesEveryDefault)
{
    ASSERT_FALSE(testfiles::exists(testfiles::executableDirectory() + "settings.ini"));
    EXPECT_EQ(readInt("Debug", "LoggingLevel", 0), 0);
    EXPECT_EQ(readString("Domain", "Domain", kDefaultServiceDomain), kDefaultServiceDomain);
    EXPECT_EQ(readString("Default", "ProductName", "Nestrel"), "Nestrel");
}

TEST(SettingsFile, SectionAndKeyNamesIgnoreCase)
{
    testfiles::SettingsFile settings("[default]\nproductname = Homebox\n[DOMAIN]\nDOMAIN=example.test\n");
    EXPECT_EQ(readString("Default", "ProductName"), "Homebox");
    EXPECT_EQ(readString("Domain", "Domain"), "example.test");
    EXPECT_EQ(readString("Default", "ServerDevice"), "fallback");
}

struct IntCase
{
    const char* value;
    int expected;
};

class LoggingLevelValues : public ::testing::TestWithParam<IntCase>
{
};

TEST_P(LoggingLevelValues, ReadAsAtoiWithEmptyGivingTheDefault)
{
    testfiles::SettingsFile settings(std::string("[Debug]\nLoggingLevel=") + GetParam().value + "\n");
    EXPECT_EQ(readInt("Debug", "LoggingLevel", 7), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, LoggingLevelValues,
                         ::testing::Values(IntCase{"", 7}, IntCase{"1", 1}, IntCase{"abc", 0},
                                           IntCase{"12abc", 12}, IntCase{"-1", -1}, IntCase{"  +3", 3}));

TEST(SettingsFile, LongValueIsCutTo255Characters)
{
    const std::string longValue(300, 'x');
    testfiles::SettingsFile settings("[Default]\nProductName=" + longValue + "\n");
    char buffer[256];
    std::fill(buffer, buffer + 256, '#');
    EXPECT_EQ(kpUtility::GetPrivateProfileString("Default", "ProductName", "", buffer, 255), 255u);
    EXPECT_EQ(std::string(buffer), longValue.substr(0, 255));
}

TEST(SettingsFile, EveryReadSeesTheFileAsItIsNow)
{
    testfiles::SettingsFile settings("[Default]\nProductName=First\n");
    EXPECT_EQ(readString("Default", "ProductName"), "First");
    settings.rewrite("[Default]\nProductName=Second\n");
    EXPECT_EQ(readString("Default", "ProductName"), "Second");
}
