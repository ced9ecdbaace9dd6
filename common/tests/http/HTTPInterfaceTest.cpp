/*
 * Tests HTTPInterface against a local HTTPS peer from PeerFixture that follows a JSON script: each
 * test sets the script, makes requests, then checks the body returned or the exception thrown and
 * the requests and connections the peer recorded. OpenHTTPInterface exposes the protected write
 * and read callbacks and their sink and source types, so a few tests call them directly without a
 * transfer. Parameterized tables cover status codes, malformed answers and answer sizes against
 * the client's bound; the size tests also measure peak resident memory around a refused answer.
 */
#include "common/framework/HTTP/HTTPInterface.h"

#include "common/QuenlorException.h"

#include "PeerFixture.h"
#include "ResidentMemory.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

using testpeer::answer;
using testpeer::HttpsPeer;
using testpeer::jsonString;
using testpeer::thrownBy;

namespace
{
// The protected parts, for the tests that reach them directly.
class OpenHTTPInterface : public HTTPInterface
{
public:
    using HTTPInterface::HTTPInterface;
    using HTTPInterface::dataReader;
    using HTTPInterface::ResponseSink;
    using HTTPInterface::responseWriter;
    using HTTPInterface::UploadSource;

    // Frees the curl easy handle and nulls the pointer, leaving the object in the handle-less
    // state: afterwards every request is expected to throw CurlInitFailed with native error 0.
    void dropHandle()
    {
        curl_easy_cleanup(m_pCurl);
        m_pCurl = nullptr;
    }
};

// Adds a default-built client to the peer fixture; gtest builds a new fixture for each test, so
// cookies a test gathers never reach another test.
class HTTPTest : public testpeer::PeerFixture
{
protected:
    HTTPInterface http;
};

// Each request fails with this error; with this text too when one is given.
void expectEachFails(const std::vector<std::function<void()>>& requests, QuenlorException::ErrorType type,
                     int nativeError, const char* text = nullptr)
{
    for (std::size_t i = 0; i < requests.size(); ++i)
    {
        // Labels any failure with the request's index in the list, since all the lambdas share one
        // set of expectations.
        SCOPED_TRACE("request " + std::to_string(i));
        const QuenlorException error = thrownBy(requests[i]);
        EXPECT_EQ(error.GetError(), type);
        EXPECT_EQ(error.GetNativeError(), nativeError);
        // A caller that passes no text leaves the message unchecked, as CertificateFailure does.
        if (text != nullptr)
        {
            EXPECT_STREQ(error.what(), text);
        }
    }
}
}

// Each parameter is a status code and whether HTTPGet is expected to throw for it.
class StatusTable : public HTTPTest, public ::testing::WithParamInterface<std::pair<int, bool>>
{
};

TEST_P(StatusTable, ReturnsTheBodyOrThrowsHTTPError)
{
    const int status = GetParam().first;
    const bool throws = GetParam().second;
    // Every answer carries a Location header, so that a 3xx answer would have somewhere to be
    // followed to.
    peer.setScript(answer(status, "body of " + std::to_string(status),
                          R"(, "headers": [["Location", "https://www.example.localhost/elsewhere"]])"));
    // Per the table, only 401, 404, 417, 500 and 505 throw; the others, 400, 418, 499 and 506
    // among them, return their body, so 302 yields "body of 302".
    if (throws)
    {
        const QuenlorException error = thrownBy([&] { http.HTTPGet(peer.url("/status"), ""); });
        EXPECT_EQ(error.GetError(), QuenlorException::HTTPError);
        EXPECT_EQ(error.GetNativeError(), status);
        // The thrown error carries the status as its native error and an empty message.
        EXPECT_STREQ(error.what(), "");
    }
    else
    {
        EXPECT_EQ(http.HTTPGet(peer.url("/status"), ""), "body of " + std::to_string(status));
    }
    // A redirect is not followed.
    EXPECT_EQ(peer.requests().size(), 1u);
}

// The name generator uses the status as the test's suffix, so the 404 case runs as
// .../StatusTable.ReturnsTheBodyOrThrowsHTTPError/404.
INSTANTIATE_TEST_SUITE_P(Statuses, StatusTable,
                         ::testing::Values(std::make_pair(200, false), std::make_pair(201, false),
                                           std::make_pair(302, false), std::make_pair(400, false),
                                           std::make_pair(401, true), std::make_pair(404, true),
                                           std::make_pair(417, true), std::make_pair(418, false),
                                           std::make_pair(499, false), std::make_pair(500, true),
                                           std::make_pair(505, true), std::make_pair(506, false)),
                         [](const auto& info) { return std::to_string(info.param.first); });

TEST_F(HTTPTest, PostSendsTheBodyWithOneContentTypeAndOneContentLength)
{
    // The length is given explicitly so that the embedded NUL and everything after it stay in the
    // body; Content-Length "25" then shows that the body is sent by its length, not up to the NUL.
    const std::string body("<a>\0<b password=\"x\"/></a>", 25);
    peer.setScript(answer(200, "ok"));
    EXPECT_EQ(http.HTTPPost(peer.url("/post"), body, ""), "ok");

    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/post");
    EXPECT_EQ(requests[0].count("Content-Type"), 1u);
    EXPECT_EQ(requests[0].header("Content-Type"), "application/xml");
    EXPECT_EQ(requests[0].count("Content-Length"), 1u);
    EXPECT_EQ(requests[0].header("Content-Length"), "25");
    EXPECT_EQ(requests[0].body, body);
}

TEST_F(HTTPTest, PutSendsABodyLongerThanTheBufferFramedByItsLength)
{
    // 300000 bytes take several dataReader calls to hand over, and the NUL at 1000 would cut the
    // body short if anything measured it as a C string.
    std::string body(300000, 'p');
    body[1000] = '\0';
    peer.setScript(answer(200, "stored"));
    EXPECT_EQ(http.HTTPPut(peer.url("/put"), body, ""), "stored");

    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "PUT");
    EXPECT_EQ(requests[0].count("Transfer-Encoding"), 0u);
    EXPECT_EQ(requests[0].count("Content-Type"), 1u);
    EXPECT_EQ(requests[0].header("Content-Type"), "application/xml");
    EXPECT_EQ(requests[0].count("Content-Length"), 1u);
    EXPECT_EQ(requests[0].header("Content-Length"), "300000");
    // EXPECT_TRUE keeps a mismatch from printing both 300000-byte strings.
    EXPECT_TRUE(requests[0].body == body);
}

TEST_F(HTTPTest, GetSetsNoHeaderOfItsOwn)
{
    peer.setScript(answer(200, "x"));
    http.HTTPGet(peer.url("/get?q=1"), "");
    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/get?q=1");
    EXPECT_EQ(requests[0].count("Cookie"), 0u);
    EXPECT_EQ(requests[0].count("User-Agent"), 0u);
    EXPECT_EQ(requests[0].body, "");
}

// Four requests: the login answer sets sid, the next GET sends it back, the PUT's cookie argument
// is joined after the stored cookie in one header ("sid=abc; extra=1"), and a second object sends
// none.
TEST_F(HTTPTest, CookiesTravelFromAnswerToRequestOnOneObjectOnly)
{
    peer.setScript(answer(200, "in", R"(, "headers": [["Set-Cookie", "sid=abc; Path=/"]])"));
    http.HTTPPost(peer.url("/login"), "<login/>", "");
    peer.setScript(answer(200, "next"));
    http.HTTPGet(peer.url("/user"), "");
    http.HTTPPut(peer.url("/put"), "<x/>", "extra=1");
    HTTPInterface other;
    other.HTTPGet(peer.url("/user"), "");

    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].count("Cookie"), 0u);
    EXPECT_EQ(requests[1].header("Cookie"), "sid=abc");
    EXPECT_EQ(requests[2].header("Cookie"), "sid=abc; extra=1");
    EXPECT_EQ(requests[2].count("Cookie"), 1u);
    EXPECT_EQ(requests[3].count("Cookie"), 0u);
}

TEST_F(HTTPTest, CookieOfAFailedRequestStaysAndTheObjectGoesOn)
{
    peer.setScript(answer(401, "no", R"(, "headers": [["Set-Cookie", "tried=1"]])"));
    // The cookie set on a 401 answer is kept even though the request throws, and the same object
    // serves the next request.
    EXPECT_EQ(thrownBy([&] { http.HTTPPost(peer.url("/login"), "<l/>", ""); }).GetNativeError(), 401);
    peer.setScript(answer(200, "yes"));
    EXPECT_EQ(http.HTTPGet(peer.url("/again"), ""), "yes");
    // at(1) fails the test outright if the second request never reached the peer.
    EXPECT_EQ(peer.requests().at(1).header("Cookie"), "tried=1");
}

TEST_F(HTTPTest, StalledTransferIsAbortedBelowTheLowSpeedLimit)
{
    // The constructor argument is the low-speed time, here 1 against a peer that stalls for 5, so
    // the transfer is aborted before the answer arrives.
    OpenHTTPInterface quick(1);
    peer.setScript(answer(200, "late", R"(, "stall": 5)"));
    const QuenlorException error = thrownBy([&] { quick.HTTPGet(peer.url("/stall"), ""); });
    EXPECT_EQ(error.GetError(), QuenlorException::CurlError);
    EXPECT_EQ(error.GetNativeError(), CURLE_OPERATION_TIMEDOUT);
    EXPECT_STREQ(error.what(), "Timeout was reached");
}

// A server that sends a few bytes every tenth of a second, far above the
// low-speed limit, for ten seconds: no request whose body is in memory waits
// on it past the low-speed time.
TEST_F(HTTPTest, DrippingAnswerEndsAfterTheLowSpeedTimeInAll)
{
    HTTPInterface quick(1);
    peer.setScript(answer(200, std::string(400, 'd'), R"(, "piece_size": 4, "pause": 0.1)"));
    // MainURLKey names the target URL for the form posts; the other entry is an ordinary field.
    const std::map<std::string, std::string> form{{HTTPInterface::MainURLKey, peer.url("/drip")}, {"user", "bob"}};
    // All five ways of sending fail with the same timeout: a steady trickle of bytes does not keep
    // any of them going.
    expectEachFails({[&] { quick.HTTPGet(peer.url("/drip"), ""); },
                     [&] { quick.HTTPPost(peer.url("/drip"), "<x/>", ""); },
                     [&] { quick.HTTPPut(peer.url("/drip"), "<x/>", ""); },
                     [&] { quick.HTTPPost(form, "", nullptr, nullptr); },
                     [&] { quick.HTTPPostURLEncoded(form, ""); }},
                    QuenlorException::CurlError, CURLE_OPERATION_TIMEDOUT, "Timeout was reached");
}

TEST_F(HTTPTest, OnlyHTTPSIsSpoken)
{
    peer.setScript(answer(200, "never"));
    // A plain http URL on the peer's own port and a file URL are both refused; the peer's empty
    // connection log shows that no connection was even opened.
    const std::string plain = "http://www.example.localhost:" + std::to_string(peer.port()) + "/";
    for (const std::string& url : {plain, std::string("file:///etc/hostname")})
    {
        const QuenlorException get = thrownBy([&] { http.HTTPGet(url, ""); });
        EXPECT_EQ(get.GetError(), QuenlorException::CurlError) << url;
        EXPECT_EQ(get.GetNativeError(), CURLE_UNSUPPORTED_PROTOCOL) << url;
        EXPECT_EQ(thrownBy([&] { http.HTTPPost(url, "<x/>", ""); }).GetNativeError(), CURLE_UNSUPPORTED_PROTOCOL);
    }
    EXPECT_TRUE(peer.requests().empty());
    EXPECT_EQ(peer.connections(), "");
}

TEST_F(HTTPTest, RedirectIsNotFollowed)
{
    // The Location points at a file URL; getting the 301 body back with one recorded request shows
    // that it was neither followed nor tried.
    peer.setScript(answer(301, "moved", R"(, "headers": [["Location", "file:///etc/hostname"]])"));
    EXPECT_EQ(http.HTTPGet(peer.url("/old"), ""), "moved");
    EXPECT_EQ(peer.requests().size(), 1u);
}

TEST_F(HTTPTest, EmptyURL)
{
    // An empty URL makes GET throw a malformed-URL error, while POST and PUT below return an empty
    // string, and none of them connects.
    const QuenlorException error = thrownBy([&] { http.HTTPGet("", ""); });
    EXPECT_EQ(error.GetError(), QuenlorException::CurlError);
    EXPECT_EQ(error.GetNativeError(), CURLE_URL_MALFORMAT);
    EXPECT_EQ(http.HTTPPost("", "<x/>", ""), "");
    EXPECT_EQ(http.HTTPPut("", "<x/>", ""), "");
    EXPECT_EQ(peer.connections(), "");
}

TEST(HTTPInterfaceHandle, WithoutAHandleEveryRequestThrowsCurlInitFailed)
{
    // No peer is needed, since no request gets as far as connecting.
    OpenHTTPInterface http;
    http.dropHandle();
    // The PUT with an empty URL also throws here, so the handle is checked before the empty-URL
    // case that returned "" in EmptyURL.
    expectEachFails({[&] { http.HTTPGet("https://www.example.localhost/", ""); },
                     [&] { http.HTTPPost("https://www.example.localhost/", "<x/>", ""); },
                     [&] { http.HTTPPut("", "<x/>", ""); }},
                    QuenlorException::CurlInitFailed, 0, "");
}

class CertificateFailure : public ::testing::TestWithParam<const char*>
{
protected:
    // This suite builds its own peer instead of using PeerFixture, so it initializes curl once for
    // the suite itself.
    static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_ALL); }
};

TEST_P(CertificateFailure, FailsBeforeAnyRequestLine)
{
    // The parameter picks which certificate the peer presents.
    HttpsPeer peer(GetParam());
    peer.setScript(answer(200, "never"));
    HTTPInterface http;
    expectEachFails({[&] { http.HTTPGet(peer.url("/"), ""); },
                     [&] { http.HTTPPost(peer.url("/"), "<x password=\"p\"/>", ""); },
                     [&] { http.HTTPPut(peer.url("/"), "<x/>", ""); }},
                    QuenlorException::CurlError, CURLE_PEER_FAILED_VERIFICATION);
    // No request line reaches the peer, so the body holding a password attribute is never sent.
    EXPECT_TRUE(peer.requests().empty());
    // An unknown authority is refused within the handshake; a host name is
    // checked by the client once the handshake is done.
    if (GetParam() == std::string("unknown-ca"))
    {
        EXPECT_EQ(peer.connections().find("ok"), std::string::npos) << peer.connections();
    }
}

INSTANTIATE_TEST_SUITE_P(Certificates, CertificateFailure, ::testing::Values("unknown-ca", "wrong-host"),
                         [](const auto& info) { return info.param == std::string("unknown-ca") ? "UnknownAuthority" : "OtherHost"; });

TEST(TrustedPeer, TheTestAuthorityComesFromTheSystemBundle)
{
    // The client sets no CA file: the test CA reaches it only through the
    // bundle that the wrapper mounted over the system's.
    curl_global_init(CURL_GLOBAL_ALL);
    // The default peer presents a certificate valid for the host name passed to url() below.
    HttpsPeer peer;
    peer.setScript(answer(200, "trusted"));
    HTTPInterface http;
    EXPECT_EQ(http.HTTPGet(peer.url("/", "localhost"), ""), "trusted");
}

// Any answer ends in its body or a typed error.
struct BadAnswer
{
    const char* name;
    std::string script;
    // Points at a namespace-scope string defined before the suite is instantiated, so even the 24
    // MiB case is not copied into each parameter.
    const std::string* body;  // expected body when error is 0; not copied with the case
    int error;         // expected CURLcode, or 0
};

// gtest calls this to print a parameter, so a failure names the case instead of dumping its
// fields.
void PrintTo(const BadAnswer& c, std::ostream* os)
{
    *os << c.name;
}

class BadAnswers : public HTTPTest, public ::testing::WithParamInterface<BadAnswer>
{
};

TEST_P(BadAnswers, EndInABodyOrATypedError)
{
    peer.setScript(GetParam().script);
    // Each case runs twice on the same object: GET then POST when a body is expected, GET then PUT
    // when an error is.
    for (int request = 0; request < 2; ++request)
    {
        if (GetParam().error == 0)
        {
            const std::string body = request == 0 ? http.HTTPGet(peer.url("/bad"), "")
                                                   : http.HTTPPost(peer.url("/bad"), "<x/>", "");
            EXPECT_EQ(body.size(), GetParam().body->size());
            // EXPECT_TRUE keeps a mismatch from printing bodies that may be binary or 24 MiB long.
            EXPECT_TRUE(body == *GetParam().body);
        }
        else
        {
            const QuenlorException error = thrownBy([&] {
                if (request == 0)
                    http.HTTPGet(peer.url("/bad"), "");
                else
                    http.HTTPPut(peer.url("/bad"), "<x/>", "");
            });
            EXPECT_EQ(error.GetError(), QuenlorException::CurlError);
            EXPECT_EQ(error.GetNativeError(), GetParam().error);
        }
    }
}

const std::string kNothing;
const std::string kBinary("\x00\xff\xfe<\x80\xc3(auth=\x00\x01", 14);
const std::string kInvalidUtf8 = "\xc3\x28\xa0\xa1\xe2\x82\x28\xf0\x90\x28\xbc\xf8\xa1\xa1\xa1\xa1";
const std::string kToTheEnd = "until the end";
const std::string kFine = "fine";
const std::string kGiganticText = "<password=\"0123456789\"/>";
// Adds copies of the 24-character text while the next copy still fits in 24 << 20 = 25165824
// bytes, giving exactly 1048576 copies and a body of exactly 24 MiB; it is defined before the
// instantiation below, which reads its size.
const std::string kGigantic = [] {
    std::string body;
    while (body.size() + kGiganticText.size() <= 24u << 20)
        body += kGiganticText;
    return body;
}();

// Truncated must end in CURLE_PARTIAL_FILE, while an answer closed without a length ends at the
// close with its whole body; none of the odd Set-Cookie headers in OddCookies may disturb the
// body.
INSTANTIATE_TEST_SUITE_P(
    Answers, BadAnswers,
    ::testing::Values(
        BadAnswer{"Empty", answer(200, ""), &kNothing, 0},
        BadAnswer{"Binary", R"({"answers": [{"body_hex": ")" + testpeer::hex(kBinary) + R"(", "pieces": [3, 1]}]})",
                  &kBinary, 0},
        BadAnswer{"InvalidUtf8", R"({"answers": [{"body_hex": "c328a0a1e28228f09028bcf8a1a1a1a1"}]})",
                  &kInvalidUtf8, 0},
        BadAnswer{"Truncated", answer(200, "0123456789", R"(, "framing": "truncate", "send": 4)"), &kNothing,
                  CURLE_PARTIAL_FILE},
        BadAnswer{"ClosedWithoutLength", answer(200, "until the end", R"(, "framing": "close")"), &kToTheEnd, 0},
        BadAnswer{"Gigantic",
                  R"({"answers": [{"body_repeat": {"text": )" + jsonString(kGiganticText) + R"(, "size": )" +
                      std::to_string(kGigantic.size()) + R"(}, "piece_size": 65536}]})",
                  &kGigantic, 0},
        BadAnswer{"OddCookies",
                  answer(200, "fine",
                         R"(, "headers": [["Set-Cookie", "=novalue"], ["Set-Cookie", "lonely"],)"
                         R"( ["Set-Cookie", "d=1; Domain=.other.example; Path=/"],)"
                         R"( ["Set-Cookie", "e=2; Expires=yesterday; Max-Age=abc; Secure; HttpOnly"],)"
                         R"( ["Set-Cookie", "tab=a\tb"], ["Set-Cookie", "long=)" +
                             std::string(9000, 'v') + R"("], ["Set-Cookie", "\u00e9=\u00ff; Path"]])"),
                  &kFine, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Callbacks, ResponseWriterAppendsSizeTimesCountBytesToItsSink)
{
    std::string body = "a";
    OpenHTTPInterface::ResponseSink sink(body);
    const char data[] = "0123456789";
    // Size 2 times count 3 appends "012345" after "a" and answers 6; the next call appends "6789"
    // and answers 4.
    EXPECT_EQ(OpenHTTPInterface::responseWriter(const_cast<char*>(data), 2, 3, &sink), 6u);
    EXPECT_EQ(OpenHTTPInterface::responseWriter(const_cast<char*>(data) + 6, 1, 4, &sink), 4u);
    EXPECT_EQ(body, "a0123456789");
    // Without a sink the transfer ends with a write error.
    EXPECT_EQ(OpenHTTPInterface::responseWriter(const_cast<char*>(data), 1, 4, nullptr), 0u);
}

struct AnswerSizeRow
{
    const char* label;
    // bound is the largest answer the client accepts; size is the length of the answer the peer
    // sends.
    std::size_t bound; // of the client
    std::size_t size;  // of the answer
    const char* framing;
};

void PrintTo(const AnswerSizeRow& row, std::ostream* out)
{
    *out << row.label;
}

class AnswerSizes : public HTTPTest, public ::testing::WithParamInterface<AnswerSizeRow>
{
};

// One mebibyte, 1048576 bytes, used as a client bound far below MaxAnswerBytes.
const std::size_t kMiB = std::size_t{1} << 20;

// Answers up to the client's bound arrive whole. A longer one, however long,
// is refused: before its body when its length is announced, else once the
// bound is reached; either way as an answer too large, never as a failure to
// store it, and what was collected of it never takes memory far past the
// bound.
TEST_P(AnswerSizes, AreBoundedInMemory)
{
    const AnswerSizeRow& row = GetParam();
    // The default low-speed time with this row's bound, so only the bound differs between rows.
    HTTPInterface client(HTTPInterface::DefaultLowSpeedTime, row.bound);
    const std::string text = "<answer>0123456789</answer>";
    peer.setScript(R"({"answers": [{"body_repeat": {"text": )" + jsonString(text) + R"(, "size": )" +
                   std::to_string(row.size) + R"(}, "framing": ")" + row.framing + R"("}]})");
    if (row.size <= row.bound)
    {
        const std::string body = client.HTTPGet(peer.url("/large"), "");
        ASSERT_EQ(body.size(), row.size);
        EXPECT_EQ(body.compare(0, text.size(), text), 0);
        return;
    }
    // Starts a new peak measurement and takes the usage before the request as its baseline.
    const std::size_t idle = testmemory::startNewPeak();
    const QuenlorException error = thrownBy([&] { client.HTTPGet(peer.url("/large"), ""); });
    EXPECT_TRUE(HTTPInterface::IsAnswerTooLarge(error));
    EXPECT_EQ(error.GetError(), QuenlorException::CurlError);
    EXPECT_EQ(error.GetNativeError(), CURLE_FILESIZE_EXCEEDED);
    EXPECT_STREQ(error.what(), curl_easy_strerror(CURLE_FILESIZE_EXCEEDED));
    // An answer many times the bound takes a few times the bound (the copy
    // made while the body grows, the sanitizers' own keeping), far below
    // what the whole answer would.
    if (row.size >= 32 * row.bound)
    {
        EXPECT_LT(testmemory::peakBytes() - idle, 8 * row.bound);
    }

    // The object goes on.
    peer.setScript(answer(200, "next"));
    // After a refusal the same client makes a normal request.
    EXPECT_EQ(client.HTTPGet(peer.url("/next"), ""), "next");
}

// An answer exactly at the bound arrives, and one byte more is refused with either framing,
// "length" announcing its size and "close" ending at the close.
INSTANTIATE_TEST_SUITE_P(
    Bound, AnswerSizes,
    ::testing::Values(
        AnswerSizeRow{"Bound", HTTPInterface::MaxAnswerBytes, HTTPInterface::MaxAnswerBytes, "length"},
        AnswerSizeRow{"ThirtyTwoTimesAnnounced", HTTPInterface::MaxAnswerBytes, 32 * HTTPInterface::MaxAnswerBytes,
                      "length"},
        AnswerSizeRow{"ThirtyTwoTimesUnannounced", HTTPInterface::MaxAnswerBytes,
                      32 * HTTPInterface::MaxAnswerBytes, "close"},
        AnswerSizeRow{"ClientBound", kMiB, kMiB, "close"},
        AnswerSizeRow{"ClientBoundAndOneAnnounced", kMiB, kMiB + 1, "length"},
        AnswerSizeRow{"ClientBoundAndOneUnannounced", kMiB, kMiB + 1, "close"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Callbacks, ResponseWriterRefusesAPieceBeyondTheBoundAndGrowsNoFurther)
{
    std::string body;
    OpenHTTPInterface::ResponseSink sink(body);
    // Not a power of two, so that doubling the room would pass the bound.
    std::string piece(1000000, 'p');
    std::size_t pieces = 0;
    // Stops at the first piece refused; a refused piece appends nothing, as the size check below
    // confirms.
    while (OpenHTTPInterface::responseWriter(piece.data(), 1, piece.size(), &sink) == piece.size())
        ++pieces;
    // Marked, so that the request names the refusal for what it is.
    EXPECT_TRUE(sink.refused);
    // Whole pieces that fit: if the bound were 26214400, 26 pieces are taken and room below is
    // 214400.
    EXPECT_EQ(pieces, HTTPInterface::MaxAnswerBytes / piece.size());
    EXPECT_EQ(body.size(), pieces * piece.size());
    // The capacity check shows that growing the string never reserves past the bound, even though
    // doubling would.
    EXPECT_LE(body.capacity(), HTTPInterface::MaxAnswerBytes);
    // What still fits is taken, to the last byte.
    const std::size_t room = HTTPInterface::MaxAnswerBytes - body.size();
    EXPECT_EQ(OpenHTTPInterface::responseWriter(piece.data(), 1, room, &sink), room);
    EXPECT_EQ(OpenHTTPInterface::responseWriter(piece.data(), 1, 1, &sink), 0u);
    EXPECT_EQ(body.size(), HTTPInterface::MaxAnswerBytes);
    EXPECT_LE(body.capacity(), HTTPInterface::MaxAnswerBytes);
}

TEST(Callbacks, DataReaderHandsOverAtMostTheBufferAndThenTheEnd)
{
    const std::string body = "0123456789";
    OpenHTTPInterface::UploadSource source(body);
    char buffer[16] = {};
    // Size 2 times count 2 asks for 4 bytes and gets "0123"; the next call asks for 16 but only 6
    // remain, then 0 marks the end, and a null source also answers 0.
    EXPECT_EQ(OpenHTTPInterface::dataReader(buffer, 2, 2, &source), 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(OpenHTTPInterface::dataReader(buffer, 1, 16, &source), 6u);
    EXPECT_EQ(std::string(buffer, 6), "456789");
    EXPECT_EQ(OpenHTTPInterface::dataReader(buffer, 1, 16, &source), 0u);
    EXPECT_EQ(OpenHTTPInterface::dataReader(buffer, 1, 16, nullptr), 0u);
}
