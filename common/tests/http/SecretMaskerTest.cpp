#include "common/framework/HTTP/HTTPInterface.h"
#include "common/framework/HTTP/SecretMasker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const std::vector<std::string> kRequestNames{"password", "code"};

struct MaskCase
{
    const char* name;
    std::string text;
    std::string masked;
};

void PrintTo(const MaskCase& c, std::ostream* os)
{
    *os << c.name;
}

class MaskSecrets : public ::testing::TestWithParam<MaskCase>
{
};

// Every way of cutting the text in two or three gives the whole's masking.
std::string maskedInPieces(const std::string& text, std::size_t first, std::size_t second)
{
    SecretMasker masker(kRequestNames);
    std::string out = masker.Feed(text.substr(0, first));
    out += masker.Feed(text.substr(first, second - first));
    out += masker.Feed(text.substr(second));
    return out;
}
}

TEST_P(MaskSecrets, MasksTheValueAndKeepsTheRest)
{
    EXPECT_EQ(HTTPInterface::MaskSecrets(GetParam().text, kRequestNames), GetParam().masked);
}

TEST_P(MaskSecrets, AnyCutGivesTheWholesMasking)
{
    const std::string& text = GetParam().text;
    for (std::size_t first = 0; first <= text.size(); ++first)
        for (std::size_t second = first; second <= text.size(); ++second)
            ASSERT_EQ(maskedInPieces(text, first, second), GetParam().masked) << first << "," << second;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MaskSecrets,
    ::testing::Values(
        MaskCase{"DoubleQuotedAttribute", R"(<u password="s3cr et"/>)", R"(<u password="**********"/>)"},
        MaskCase{"SingleQuotedAttribute", "<u password='a\"b'/>", "<u password='**********'/>"},
        MaskCase{"SpacesAroundEquals", R"(<s code  =  "x"/>)", R"(<s code  =  "**********"/>)"},
        MaskCase{"FormFields", "user=me&password=abc&code=42;x=1", "user=me&password=**********&code=**********;x=1"},
        MaskCase{"UnquotedEndsAtBlankTabLineBreak", "password=a b\tcode=c\nd password=e\rf",
                 "password=********** b\tcode=**********\nd password=**********\rf"},
        MaskCase{"EmptyValuesStayEmpty", R"(password="" code=&password=)", R"(password="" code=&password=)"},
        MaskCase{"ValueRunsToTheEnd", "password=\"unterminated value", "password=\"**********"},
        MaskCase{"PrecededByWordByteIsAnotherName", "xpassword=a _code=b 9code=c", "xpassword=a _code=b 9code=c"},
        MaskCase{"PrecededByPunctuationCounts", "-password=a&.code=b", "-password=**********&.code=**********"},
        MaskCase{"CaseMatters", "Password=a CODE=b", "Password=a CODE=b"},
        MaskCase{"LongerNameIsAnother", "passwords=a codes=b", "passwords=a codes=b"},
        MaskCase{"NameWithoutEquals", "password code: a", "password code: a"},
        MaskCase{"NameInsideAValueIsPartOfIt", R"(code="password=x" rest)", R"(code="**********" rest)"},
        MaskCase{"RepeatedNames", "password=a password=b", "password=********** password=**********"},
        MaskCase{"BinaryBytesPassThrough", std::string("\xff\x00password=\x80\x01 z", 15),
                 std::string("\xff\x00password=********** z", 23)},
        MaskCase{"Empty", "", ""}));

TEST(MaskSecretsNames, NamesThatCannotPrecedeAValueAreIgnored)
{
    EXPECT_EQ(HTTPInterface::MaskSecrets("a=1 b c=2 =3", {"", "b c", "="}), "a=1 b c=2 =3");
    EXPECT_EQ(HTTPInterface::MaskSecrets("auth=1", {}), "auth=1");
}

TEST(MaskSecretsNames, OverlappingNamesStillMaskEveryCut)
{
    // "a-b" fails at its "-", while "b-c", begun inside it, goes on to its value.
    const std::vector<std::string> names{"a-b", "b-c"};
    const std::string text = "a-b-c=secret&a-b =x";
    const std::string whole = HTTPInterface::MaskSecrets(text, names);
    EXPECT_EQ(whole, "a-b-c=**********&a-b =**********");
    for (std::size_t cut = 0; cut <= text.size(); ++cut)
    {
        SecretMasker masker(names);
        std::string out = masker.Feed(text.substr(0, cut));
        out += masker.Feed(text.substr(cut));
        EXPECT_EQ(out, whole) << cut;
    }
}
