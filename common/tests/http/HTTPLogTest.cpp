// Runs with LoggingLevel 1: the process-wide logger writes Log.txt in the
// working directory, and each test reads the lines that its requests added.

#include "common/framework/HTTP/HTTPInterface.h"

#include "common/QuenlorException.h"
#include "common/framework/logger/Logger.h"

#include "PeerFixture.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <unistd.h>

#include <string>
#include <vector>

using testpeer::answer;

namespace
{
const std::string kMask = "**********";

class HTTPLog : public testpeer::LoggedPeerFixture
{
protected:
    HTTPInterface http;
};
}

TEST_F(HTTPLog, GetWritesItsLinesWithTheirBlanks)
{
    peer.setScript(answer(200, "hello", R"(, "headers": [["Set-Cookie", "sid=value1"]])"));
    EXPECT_EQ(http.HTTPGet(peer.url("/get"), ""), "hello");

    const std::string domain = "www.example.localhost";
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "HTTP GET: url = " + peer.url("/get"),
                              "          cookies sent = ",
                              "     curl_easy_perform",
                              "          Received response data : hello",
                              "     curl_easy_getinfo",
                              "     Perform() complete.",
                              "          result = hello",
                              "              Cookies received:",
                              "              cookie = " + domain + "\tFALSE\t/\tFALSE\t0\tsid\t" + kMask,
                          }));
}

TEST_F(HTTPLog, PostWritesItsLinesAndMasksTheRequestSecrets)
{
    peer.setScript(answer(201, R"(<r code="7"/>)"));
    http.HTTPPost(peer.url("/post"), R"(<session code="c0de" password='pw'/>)", "a=1; b=2");

    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "HTTP POST (url encoded): url = " + peer.url("/post"),
                              "           cookies sent = a=" + kMask + "; b=" + kMask,
                              R"(           posted data = <session code=")" + kMask + R"(" password=')" + kMask +
                                  "'/>",
                              "     curl_easy_perform",
                              // A code in an answer is an error code, not a secret.
                              R"(          Received response data : <r code="7"/>)",
                              "     curl_easy_getinfo",
                              "       HTTP Response code is 201",
                              "     Perform() complete.",
                              R"(          result = <r code="7"/>)",
                              "              Received cookies:",
                          }));
}

TEST_F(HTTPLog, PutOpensLikeAPostAndWritesItsBodyOnce)
{
    peer.setScript(answer(200, "ok", R"(, "headers": [["Set-Cookie", "keep=me; Secure; HttpOnly"]])"));
    http.HTTPGet(peer.url("/cookie"), "");
    const std::size_t before = messages().size();

    std::string body(200000, 'x');
    body.replace(0, 18, "<s password=\"pw\"/>");
    http.HTTPPut(peer.url("/put"), body, "");
    std::string masked = body;
    masked.replace(0, 18, "<s password=\"" + kMask + "\"/>");

    const auto lines = messages();
    const std::vector<std::string> put(lines.begin() + before, lines.end());
    const std::string stored = "#HttpOnly_www.example.localhost\tFALSE\t/\tTRUE\t0\tkeep\t" + kMask;
    EXPECT_EQ(put, (std::vector<std::string>{
                       "HTTP POST (url encoded): url = " + peer.url("/put"),
                       "           cookies sent = ",
                       "           posted data = " + masked,
                       "              cookie = " + stored,
                       "     curl_easy_perform",
                       "          Writting data : " + masked,
                       "          Received response data : ok",
                       "     curl_easy_getinfo",
                       "     Perform() complete.",
                       "          result = ok",
                       "              Received cookies:",
                       "              cookie = " + stored,
                   }));
}

TEST_F(HTTPLog, ErrorStatusStopsAfterItsCodeLine)
{
    peer.setScript(answer(503, "busy"));
    EXPECT_THROW(http.HTTPGet(peer.url("/busy"), ""), QuenlorException);
    const auto lines = messages();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "       HTTP Response code is 503");
}

TEST_F(HTTPLog, CurlErrorLineNamesTheCodeAndText)
{
    EXPECT_THROW(http.HTTPGet("http://www.example.localhost/", ""), QuenlorException);
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "HTTP GET: url = http://www.example.localhost/",
                              "          cookies sent = ",
                              "     curl_easy_perform",
                              "Curl error: 1 - Unsupported protocol",
                          }));
}

TEST_F(HTTPLog, StalledTransferLogsTheTimeout)
{
    HTTPInterface quick(1);
    peer.setScript(answer(200, "late", R"(, "stall": 5)"));
    EXPECT_THROW(quick.HTTPGet(peer.url("/stall"), ""), QuenlorException);
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "HTTP GET: url = " + peer.url("/stall"),
                              "          cookies sent = ",
                              "     curl_easy_perform",
                              "Curl error: 28 - Timeout was reached",
                          }));
}

TEST_F(HTTPLog, URLShowsNoPassword)
{
    EXPECT_THROW(http.HTTPGet("http://user:pw1@www.example.localhost/a?password=pw2&x=1", ""), QuenlorException);
    EXPECT_EQ(messages().front(),
              "HTTP GET: url = http://user:" + kMask + "@www.example.localhost/a?password=" + kMask + "&x=1");
}

// No character of a secret shows, however the answer is cut: the secrets
// are made of "z" and "q", which no other part of the log holds.
TEST_F(HTTPLog, SecretsCutBetweenPiecesNeverShow)
{
    const std::string reply = R"(<session auth="zqzqzqzqzq" url="https://www.example.localhost"><u password='qqzz'/></session>)";
    peer.setScript(answer(200, reply,
                          R"(, "piece_size": 1, "pause": 0.01, "headers": [["Set-Cookie", "sid=zzqq; Path=/"],)"
                          R"( ["Set-Cookie", "other=qz"]])"));
    http.HTTPPost(peer.url("/login"), R"(<session code="zqqz"/>)", "mine=zq");
    http.HTTPGet(peer.url("/next"), "");

    const std::string all = allMessages();
    EXPECT_EQ(all.find_first_of("zq"), std::string::npos) << all;

    // The pieces' lines, put together, are the masked answer.
    std::string pieces;
    int pieceLines = 0;
    const std::string heading = "          Received response data : ";
    for (const std::string& line : messages())
    {
        if (line.compare(0, heading.size(), heading) == 0)
        {
            pieces += line.substr(heading.size());
            ++pieceLines;
        }
        if (line.compare(0, 16, "HTTP GET: url = ") == 0)
            break;
    }
    EXPECT_GT(pieceLines, 1);
    EXPECT_EQ(pieces, HTTPInterface::MaskSecrets(reply, {"password", "auth"}));
}
