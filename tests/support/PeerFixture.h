#pragma once

// The fixtures of the tests that speak to the HTTPS peer of HttpsPeer.h, or
// read the lines that their calls add to "Log.txt", or both:
//
//   class Client : public testpeer::PeerFixture {};           // libcurl and a peer
//   class ClientLog : public testpeer::LoggedPeerFixture {};  // ... and the log
//   class Queries : public ::testing::Test, protected testpeer::LogLines
//   {
//       void SetUp() override { restartLog(); }
//   };
//
// The log tests need "[Debug]\nLoggingLevel=1\n" in the settings.ini beside
// the test executable (add_unit_test's SETTINGS): the process-wide logger
// then writes "Log.txt" in the working directory.

#include "common/framework/logger/Logger.h"

#include "HttpsPeer.h"
#include "TestFiles.h"
#include "ThrownBy.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

namespace testpeer
{
// A script of one answer: its status and body, and extra, further fields of
// the answer as JSON beginning with ", ".
inline std::string answer(int status, const std::string& body, const std::string& extra = "")
{
    return R"({"answers": [{"status": )" + std::to_string(status) + R"(, "body": )" + jsonString(body) + extra +
           "}]}";
}

// The log's messages since the last restartLog, without their time stamps.
class LogLines
{
protected:
    // Empties the log, so that the logger's own emptying above its size
    // limit never falls inside a test; the logger appends, so it writes on
    // at the new end.
    static void restartLog()
    {
        ASSERT_EQ(Logger::LoggingLevel, 1) << "settings.ini beside the test switches the log on";
        ASSERT_EQ(::truncate(Logger::LoggerOutputFilename.c_str(), 0), 0);
    }

    // One entry per line; a message holding a line feed spans several, and
    // only a message's first line carries the stamp.
    static std::vector<std::string> messages()
    {
        const std::string text = testfiles::readFile(Logger::LoggerOutputFilename);
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < text.size())
        {
            const std::size_t end = text.find('\n', start);
            const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            lines.push_back(stamped(line) ? line.substr(kStampLength) : line);
            start = end == std::string::npos ? text.size() : end + 1;
        }
        return lines;
    }

    // messages(), each followed by a line feed.
    static std::string allMessages()
    {
        std::string all;
        for (const std::string& line : messages())
            all += line + "\n";
        return all;
    }

private:
    // asctime's "Www Mmm dd hh:mm:ss yyyy" and the blank after it.
    static constexpr std::size_t kStampLength = 25;

    static bool stamped(const std::string& line)
    {
        if (line.size() < kStampLength)
            return false;
        std::tm parsed{};
        const std::string stamp = line.substr(0, kStampLength);
        const char* end = ::strptime(stamp.c_str(), "%a %b %e %H:%M:%S %Y", &parsed);
        return end == stamp.c_str() + kStampLength - 1 && *end == ' ';
    }
};

// libcurl initialised for the suite, and a peer of its own for each test.
class PeerFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_ALL); }

    HttpsPeer peer;
};

// A peer for each test, and the log emptied before it.
class LoggedPeerFixture : public PeerFixture, protected LogLines
{
protected:
    void SetUp() override { restartLog(); }
};
}
