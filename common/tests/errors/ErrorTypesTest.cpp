/*
 * Pins the behaviour of the two exception types. QuenlorException keeps a kind, a native code and
 * a message. Kinds below InternalErrorStart go with an external native code, kinds from
 * InternalErrorStart on take only a message, and clone gives a separate equal object. The numeric
 * values of the kinds are fixed here, so renumbering any of them breaks these tests. kpException
 * keeps a source, a cause and its own copy of the message.
 */
#include "common/QuenlorException.h"
#include "common/kpException.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

TEST(QuenlorException, ExternalErrorKeepsTypeCodeAndMessage)
{
    const QuenlorException error(QuenlorException::HTTPError, 404, "");
    // HTTPError reads 5 here, and an empty message stays empty.
    EXPECT_EQ(error.GetError(), 5);
    EXPECT_EQ(error.GetNativeError(), 404);
    EXPECT_STREQ(error.what(), "");
}

TEST(QuenlorException, CloneIsAnEqualSeparateCopyForEveryKind)
{
    const QuenlorException internal(QuenlorException::CantGetRoot, "no root");
    std::unique_ptr<QuenlorException> internalCopy(internal.clone());
    EXPECT_EQ(internalCopy->GetError(), 1004);
    EXPECT_EQ(internalCopy->GetNativeError(), 0);
    EXPECT_STREQ(internalCopy->what(), "no root");
    // A different address shows clone allocates a new object, which the caller owns; here a
    // unique_ptr holds it.
    EXPECT_NE(internalCopy.get(), &internal);

    auto* external = new QuenlorException(QuenlorException::CurlError, 60, "certificate");
    std::unique_ptr<QuenlorException> externalCopy(external->clone());
    // The original is deleted before the checks, so the copy must not depend on it.
    delete external;
    EXPECT_EQ(externalCopy->GetError(), QuenlorException::CurlError);
    EXPECT_EQ(externalCopy->GetNativeError(), 60);
    EXPECT_STREQ(externalCopy->what(), "certificate");
}

TEST(QuenlorException, InternalErrorStartItselfIsInternal)
{
    const QuenlorException error(QuenlorException::InternalErrorStart, "");
    // InternalErrorStart itself counts as internal: the message-only constructor accepts it and
    // the native code is 0.
    EXPECT_EQ(error.GetNativeError(), 0);
}

TEST(QuenlorException, EnumerationValues)
{
    EXPECT_EQ(QuenlorException::OSError, 2);
    EXPECT_EQ(QuenlorException::XMLSchemaError, 12);
    EXPECT_EQ(QuenlorException::CurlInitFailed, 111);
    EXPECT_EQ(QuenlorException::NoDownloadLink, 119);
    EXPECT_EQ(QuenlorException::UsbNotMounted, 121);
    EXPECT_EQ(QuenlorException::DBDirNotPresent, 137);
    EXPECT_EQ(QuenlorException::AccountNotBound, 1000);
    EXPECT_EQ(QuenlorException::BadVersionOnCS, 1027);
    EXPECT_EQ(QuenlorException::IncompleteRequestDescription, "incomplete request");
}

TEST(QuenlorExceptionDeathTest, ConstructorsRefuseTheWrongSide)
{
    // Each constructor asserts which side of InternalErrorStart its kind lies on. The pattern
    // matches the whole assertion line, so the file path and wording are part of what is tested.
    EXPECT_DEATH(QuenlorException(QuenlorException::MalformedXML, 1, "x"),
                 "^common/QuenlorException\\.cpp:[0-9]+: failed assertion `err < InternalErrorStart'\n");
    EXPECT_DEATH(QuenlorException(QuenlorException::HTTPError, "x"),
                 "^common/QuenlorException\\.cpp:[0-9]+: failed assertion `err >= InternalErrorStart'\n");
}

TEST(kpException, NullMessageStaysNull)
{
    const kpException error(kpException::errFile, 13, nullptr);
    // A null message is kept as null rather than copied.
    EXPECT_EQ(error.m_szMessage, nullptr);
    EXPECT_EQ(error.m_source, kpException::errFile);
    EXPECT_EQ(error.m_cause, 13);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcatch-value"
TEST(kpException, CopiesOwnTheirMessage)
{
    try
    {
        try
        {
            throw kpException(kpException::errInternal, 0, "registry failed");
        }
        catch (kpException caught) // by value on purpose: the registry catches it so
        {
            EXPECT_STREQ(caught.m_szMessage, "registry failed");
            // A bare throw rethrows the original exception, not the caught copy, so both must
            // still hold the text.
            throw;
        }
    }
    catch (const kpException& rethrown)
    {
        EXPECT_STREQ(rethrown.m_szMessage, "registry failed");
    }

    kpException first(kpException::errFile, 1, "first");
    kpException second(kpException::errMemory, 2, "second");
    second = first;
    EXPECT_STREQ(second.m_szMessage, "first");
    // Assignment gives the target its own buffer: the texts match but the pointers differ.
    EXPECT_NE(second.m_szMessage, first.m_szMessage);
}
#pragma GCC diagnostic pop
