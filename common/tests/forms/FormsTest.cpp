/*
 * Tests HTTPInterface's form posts, cookie access, URL encoding and address lookup against the
 * scripted peer. Most requests are checked twice: once by what the peer received (method, target,
 * headers, body, multipart parts) and once by the log, where secrets show only as kMask. Fields
 * come from a std::map, so they go out in key order, and the MainURLKey entry becomes the address
 * rather than a field. Abort callbacks reach the progress hook through TransferPair, and cookie
 * tests read libcurl's cookie lines through GetCookies, GetCookie and PassCookies.
 */
#include "FormsFixture.h"

#include "common/framework/HTTP/CurlHandles.h"
#include "common/framework/callback/Callback.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <utility>

using namespace forms;

namespace
{
void collect(const std::string& name, const std::string& value, void* pData)
{
    // pData must point at the vector of pairs the test passes as data.
    static_cast<std::vector<std::pair<std::string, std::string>>*>(pData)->emplace_back(name, value);
}
}

TEST_F(FormsTest, WithoutAURLNothingIsSentLoggedOrWritten)
{
    const testfiles::TempDir dir;
    const std::string target = dir.file("target");
    // A missing MainURLKey and an empty one both count as no URL.
    for (const Params& params : {Params{{"user", "bob"}}, Params{{HTTPInterface::MainURLKey, ""}, {"user", "bob"}}})
    {
        EXPECT_EQ(http.HTTPPost(params, "", nullptr, nullptr), "");
        EXPECT_EQ(http.HTTPPostURLEncoded(params, ""), "");
        // The download answers nothing; the checks below show it neither created the target nor
        // logged.
        http.downloadFile(params, target, "", nullptr, nullptr);
    }
    EXPECT_TRUE(peer.requests().empty());
    EXPECT_TRUE(messages().empty()) << allMessages();
    EXPECT_FALSE(testfiles::exists(target));
}

TEST_F(FormsTest, ANullHandleThrowsCurlInitFailedFirst)
{
    http.dropHandle();
    const Params params{{HTTPInterface::MainURLKey, peer.url("/x")}};
    const std::vector<std::function<void()>> calls{
        [&] { http.HTTPPost(params, "", nullptr, nullptr); },
        [&] { http.HTTPPostURLEncoded(params, ""); },
        [&] { http.downloadFile(peer.url("/x"), "/nonexistent/never", nullptr, nullptr); },
        [&] { http.downloadFile(params, "/nonexistent/never", "", nullptr, nullptr); }};
    for (const auto& call : calls)
    {
        const QuenlorException error = thrownBy(call);
        EXPECT_EQ(error.GetError(), QuenlorException::CurlInitFailed);
        // CurlInitFailed carries an empty message.
        EXPECT_STREQ(error.what(), "");
    }
    EXPECT_TRUE(peer.requests().empty());
}

// Inserted b, A, a: fields follow key order, upper case first.
TEST_F(FormsTest, FieldsFollowKeyOrderNotInsertionOrder)
{
    Params params;
    params["b"] = "2";
    params[HTTPInterface::MainURLKey] = peer.url("/form");
    params["A"] = "1";
    params["a"] = "3";
    peer.setScript(answer(200, "ok"));

    // The same map feeds both encodings, so both must give the same field order, without the URL
    // entry.
    EXPECT_EQ(http.HTTPPostURLEncoded(params, ""), "ok");
    EXPECT_EQ(http.HTTPPost(params, "", nullptr, nullptr), "ok");

    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/form");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].body, "A=1&a=3&b=2");

    const auto parts = multipartParts(requests[1]);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].name, "A");
    EXPECT_EQ(parts[0].content, "1");
    EXPECT_EQ(parts[1].name, "a");
    EXPECT_EQ(parts[1].content, "3");
    EXPECT_EQ(parts[2].name, "b");
    EXPECT_EQ(parts[2].content, "2");
    for (const Part& part : parts)
        EXPECT_FALSE(part.isFile);
}

TEST_F(FormsTest, URLEncodedPostEncodesValuesOnly)
{
    peer.setScript(answer(200, "ok"));
    // Keys are not encoded: user name keeps its space, while the value's space and & become %20
    // and %26.
    http.HTTPPostURLEncoded({{HTTPInterface::MainURLKey, peer.url("/form")}, {"user name", "x y&z"}}, "");
    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, "user name=x%20y%26z");
}

class URLEncodeTable : public ::testing::TestWithParam<std::pair<std::string, std::string>>
{
};

TEST_P(URLEncodeTable, KeepsLettersAndDigitsOnly)
{
    const HTTPInterface http;
    // URLEncode needs no peer, so a bare HTTPInterface is enough.
    EXPECT_EQ(http.URLEncode(GetParam().first), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, URLEncodeTable,
    ::testing::Values(std::make_pair(std::string("a-b.c_d~e f"), std::string("a%2Db%2Ec%5Fd%7Ee%20f")),
                      std::make_pair(std::string(), std::string()),
                      std::make_pair(std::string("AZaz09"), std::string("AZaz09")),
                      std::make_pair(std::string("\xC3\xA9/?=", 5), std::string("%C3%A9%2F%3F%3D")),
                      std::make_pair(std::string("\0\x7F\xFF", 3), std::string("%00%7F%FF"))));

// The server gets the real password; the log only the mask.
TEST_F(FormsTest, URLEncodedPostLogsItsLinesWithThePasswordMasked)
{
    peer.setScript(answer(200, "ok"));
    const std::string url = peer.url("/form");
    // The cookie string k=v is logged with its value masked, like the password.
    http.HTTPPostURLEncoded({{HTTPInterface::MainURLKey, url}, {"password", "s3 cret"}, {"user", "bob"}}, "k=v");

    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, "password=s3%20cret&user=bob");
    // The full log of one URL-encoded POST: the request, the masked body and parameters, the
    // perform steps, the reply and the received cookies.
    const std::vector<std::string> expected{"HTTP POST (url encoded): url = " + url,
                                            "           cookies sent = k=" + kMask,
                                            "           posted data = password=" + kMask + "&user=bob",
                                            "           parameter: password = " + kMask,
                                            "           parameter: user = bob",
                                            "              Known cookies:",
                                            "     curl_easy_perform",
                                            "          Received response data : ok",
                                            "     curl_easy_getinfo",
                                            "     Perform() complete.",
                                            "          result = ok",
                                            "              Received cookies:"};
    EXPECT_EQ(messages(), expected);
    // No part of the password reaches the log, not even through the encoded body.
    EXPECT_EQ(allMessages().find("s3"), std::string::npos);
}

TEST_F(FormsTest, MultipartPostSendsFilePartsAndTextParts)
{
    const testfiles::TempDir dir;
    // A NUL byte, a CRLF and two dashes inside the file check that file content is sent byte for
    // byte and is not cut at a false delimiter.
    const std::string first = std::string("first\0file\r\n--", 14);
    testfiles::writeFile(dir.file("one.bin"), first);
    testfiles::writeFile(dir.file("two.txt"), "second file");
    peer.setScript(answer(200, "stored"));
    const std::string url = peer.url("/upload");

    CountingAbort neverStop(0);
    EXPECT_EQ(http.HTTPPost({{HTTPInterface::MainURLKey, url},
                             {HTTPInterface::file_contentKey, dir.file("one.bin")},
                             {HTTPInterface::file_contentG2Key, dir.file("two.txt")},
                             {"code", "1234"},
                             {"password", "pw"}},
                            "", &neverStop, &url),
              "stored");

    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto parts = multipartParts(requests[0]);
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0].name, "code");
    EXPECT_EQ(parts[0].content, "1234");
    EXPECT_EQ(parts[1].name, "file_content");
    EXPECT_TRUE(parts[1].isFile);
    EXPECT_EQ(parts[1].content, first);
    // Unlike in the download, the multipart POST sends g2_userfile as a file part.
    EXPECT_EQ(parts[2].name, "g2_userfile");
    EXPECT_TRUE(parts[2].isFile);
    EXPECT_EQ(parts[2].content, "second file");
    EXPECT_EQ(parts[3].name, "password");
    EXPECT_FALSE(parts[3].isFile);
    EXPECT_EQ(parts[3].content, "pw");

    // Asked with the caller's data and a null second parameter.
    EXPECT_GE(neverStop.asked, 1);
    EXPECT_EQ(neverStop.data, &url);
    EXPECT_EQ(neverStop.second, nullptr);

    // code is masked in the log as well as password, while the file paths show in full.
    const std::vector<std::string> head{"HTTP POST: url = " + url,
                                        "           cookies sent = ",
                                        "           parameter: code = " + kMask,
                                        "           parameter: file_content = " + dir.file("one.bin"),
                                        "           parameter: g2_userfile = " + dir.file("two.txt"),
                                        "           parameter: password = " + kMask,
                                        "              Known cookies:",
                                        "     curl_easy_perform"};
    const auto lines = messages();
    ASSERT_GE(lines.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + head.size()), head);
    EXPECT_EQ(lines[lines.size() - 2], "          result = stored");
    EXPECT_EQ(lines.back(), "              Received cookies:");
}

TEST_F(FormsTest, MultipartPostWithoutAFileNeverAsksItsAbortCallback)
{
    peer.setScript(answer(200, "ok"));
    CountingAbort stopAtOnce(1);
    EXPECT_EQ(http.HTTPPost({{HTTPInterface::MainURLKey, peer.url("/f")}, {"user", "bob"}}, "", &stopAtOnce,
                            nullptr),
              "ok");
    // With no file to upload, the callback is never consulted.
    EXPECT_EQ(stopAtOnce.asked, 0);
}

class AbortedUpload : public FormsTest, public ::testing::WithParamInterface<bool>
{
};

// An abort callback that says stop at once, and a Callback without any
// function (it answers -1): the POST ends with CurlError 42.
TEST_P(AbortedUpload, StopsThePostWithCode42)
{
    const testfiles::TempDir dir;
    testfiles::writeFile(dir.file("big"), std::string(1 << 20, 'u'));
    peer.setScript(answer(200, "ok"));
    CountingAbort stopAtOnce(1);
    // A Callback with no node answers -1, which stops the upload just as 1 does.
    const Callback empty;
    const ICallback* abort = GetParam() ? static_cast<const ICallback*>(&stopAtOnce) : &empty;

    const QuenlorException error = thrownBy([&] {
        http.HTTPPost({{HTTPInterface::MainURLKey, peer.url("/f")}, {HTTPInterface::file_contentKey, dir.file("big")}},
                      "", abort, nullptr);
    });
    EXPECT_EQ(error.GetError(), QuenlorException::CurlError);
    EXPECT_EQ(error.GetNativeError(), CURLE_ABORTED_BY_CALLBACK);
    // In the empty-Callback case the counter is never asked, so it stays 0.
    EXPECT_EQ(stopAtOnce.asked, GetParam() ? 1 : 0);
    for (const auto& request : peer.requests())
        EXPECT_LT(request.body.size(), std::size_t(1) << 20);
    // The log line names libcurl's code for an abort by callback.
    EXPECT_NE(allMessages().find("Curl error: 42 - "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Callbacks, AbortedUpload, ::testing::Bool());

struct SlowUploadRow
{
    const char* label;
    const char* reading; // how the peer reads the body
    bool arrives;
};

// Names each row in gtest output by its label.
void PrintTo(const SlowUploadRow& row, std::ostream* out)
{
    *out << row.label;
}

class SlowUpload : public FormsTest, public ::testing::WithParamInterface<SlowUploadRow>
{
};

// A file goes out as fast as the peer takes it, for as long as that takes:
// a peer that reads steadily, above the low-speed limit, for longer than the
// low-speed time gets the whole file; one that reads nothing still ends the
// upload with the low-speed abort.
TEST_P(SlowUpload, EndsOnlyWhenTheTransferStalls)
{
    const SlowUploadRow& row = GetParam();
    const testfiles::TempDir dir;
    std::string content;
    // Builds about 6 MiB of numbered lines, so a lost or reordered piece changes the content.
    for (int line = 0; content.size() < (std::size_t{6} << 20); ++line)
        content += "line " + std::to_string(line) + "\n";
    testfiles::writeFile(dir.file("big"), content);
    peer.setScript(R"({"answers": [{"status": 200, "body": "stored"}], "reading": )" + std::string(row.reading) +
                   "}");
    OpenHTTPInterface quick(2);
    CountingAbort neverStop(0);
    const Params params{{HTTPInterface::MainURLKey, peer.url("/upload")},
                        {HTTPInterface::file_contentKey, dir.file("big")}};

    // The stalled peer reads nothing, so the upload ends with CURLE_OPERATION_TIMEDOUT instead of
    // a reply.
    if (!row.arrives)
    {
        const QuenlorException error = thrownBy([&] { quick.HTTPPost(params, "", &neverStop, nullptr); });
        EXPECT_EQ(error.GetError(), QuenlorException::CurlError);
        EXPECT_EQ(error.GetNativeError(), CURLE_OPERATION_TIMEDOUT);
        return;
    }
    EXPECT_EQ(quick.HTTPPost(params, "", &neverStop, nullptr), "stored");
    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto parts = multipartParts(requests[0]);
    ASSERT_EQ(parts.size(), 1u);
    // EXPECT_TRUE avoids printing two 6 MiB strings on failure; the message gives only their
    // sizes.
    EXPECT_TRUE(parts[0].content == content) << parts[0].content.size() << " bytes of " << content.size();
    // The caller's abort callback is asked all along.
    EXPECT_GT(neverStop.asked, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Pace, SlowUpload,
    ::testing::Values(SlowUploadRow{"steady", R"({"piece_size": 65536, "pause": 0.04})", true},
                      SlowUploadRow{"stalled", R"({"stall": 30})", false}));

// The static hook hands the member its pair's parts; once stopped it stops
// again without asking.
TEST_F(FormsTest, ProgressHookAsksOnceAndThenStaysStopped)
{
    CountingAbort stopAtSecond(2);
    const int data = 0;
    // bCanceled starts false; the callback and the data pointer are what the hook hands on when it
    // asks.
    HTTPInterface::TransferProgressData progress{-1, &stopAtSecond, &data, false};
    OpenHTTPInterface::TransferPair pair(&http, &progress);

    // The callback decides the answer here: 0 at its first question, then 1 at the second, which
    // also sets bCanceled.
    EXPECT_EQ(OpenHTTPInterface::uploadProgress(&pair, 1, 2, 3, 4), 0);
    EXPECT_FALSE(progress.bCanceled);
    EXPECT_EQ(OpenHTTPInterface::uploadProgress(&pair, 4, 3, 2, 1), 1);
    EXPECT_TRUE(progress.bCanceled);
    // Once bCanceled is set, the hook answers 1 without asking again, so asked stays 2.
    EXPECT_EQ(OpenHTTPInterface::uploadProgress(&pair, 0, 0, 0, 0), 1);
    EXPECT_EQ(stopAtSecond.asked, 2);
    EXPECT_EQ(stopAtSecond.data, &data);

    HTTPInterface::TransferProgressData noCallback{-1, nullptr, nullptr, false};
    OpenHTTPInterface::TransferPair quiet(&http, &noCallback);
    // With no callback, the hook never stops the transfer.
    EXPECT_EQ(OpenHTTPInterface::uploadProgress(&quiet, 0, 0, 0, 0), 0);
}

TEST_F(FormsTest, CookiesAreAnsweredByTheirWholeName)
{
    peer.setScript(answer(200, "ok", R"(, "headers": [["Set-Cookie", "sid=first"], ["Set-Cookie", "id=second"]])"));
    http.HTTPGet(peer.url("/login"), "");

    std::vector<std::pair<std::string, std::string>> all;
    http.GetCookies(collect, &all);
    ASSERT_EQ(all.size(), 2u);
    // GetCookies passes the cookies in the order the peer set them.
    EXPECT_EQ(all[0], std::make_pair(std::string("sid"), std::string("first")));
    EXPECT_EQ(all[1], std::make_pair(std::string("id"), std::string("second")));

    restartLog();
    // "id" is the end of "sid", whose line comes first.
    EXPECT_EQ(http.GetCookie("id"), "second");
    EXPECT_EQ(http.GetCookie("sid"), "first");
    // d ends both names but matches neither.
    EXPECT_EQ(http.GetCookie("d"), "");
    // FALSE is a field of the stored cookie lines, not a name, so it finds nothing.
    EXPECT_EQ(http.GetCookie("FALSE"), "");
    const std::vector<std::string> expected{"GetCookie for id = " + kMask, "GetCookie for sid = " + kMask,
                                            "GetCookie for d = ", "GetCookie for FALSE = "};
    EXPECT_EQ(messages(), expected);
}

// libcurl stores no value that holds a tab, so the lines are made here.
TEST(CookieLines, ValueHoldingTabsIsPassedWholeAndShortLinesAreSkipped)
{
    CurlSlistPtr list;
    for (const char* line : {"www.example.localhost\tFALSE\t/\tTRUE\t0\ttabs\ta\tb\t\tc",
                             "five\ttabs\tare\tnot\tenough\tx", "#HttpOnly_.example\tTRUE\t/\tFALSE\t9\tempty\t",
                             "www.example.localhost\tFALSE\t/\tFALSE\t0\tsid\tv=1"})
    {
        // curl_slist_append answers the head of the longer list, or null on failure with the old
        // list left as it was.
        curl_slist* longer = curl_slist_append(list.get(), line);
        ASSERT_NE(longer, nullptr);
        // After the first line, append keeps the same head, and reset alone would free the list
        // still in use, so the pointer is released first.
        list.release();
        list.reset(longer);
    }
    std::vector<std::pair<std::string, std::string>> all;
    // The value is everything after the sixth tab, tabs included. The line with only six fields is
    // skipped, and a trailing tab gives an empty value.
    OpenHTTPInterface::PassCookies(list.get(), collect, &all);
    EXPECT_EQ(all, (std::vector<std::pair<std::string, std::string>>{
                       {"tabs", "a\tb\t\tc"}, {"empty", ""}, {"sid", "v=1"}}));
}

TEST_F(FormsTest, CookieQueriesOnAnEmptyStoreFindNothing)
{
    std::vector<std::pair<std::string, std::string>> all;
    http.GetCookies(collect, &all);
    EXPECT_TRUE(all.empty());
    EXPECT_EQ(http.GetCookie("sid"), "");
}

TEST_F(FormsTest, AnExceptionOfTheCookieCallbackPassesThrough)
{
    peer.setScript(answer(200, "ok", R"(, "headers": [["Set-Cookie", "sid=first"]])"));
    http.HTTPGet(peer.url("/login"), "");
    auto throwing = [](const std::string&, const std::string&, void*) {
        throw QuenlorException(QuenlorException::OSError, 5, "from the callback");
    };
    // GetCookies lets what its callback throws pass out unchanged.
    const QuenlorException error = thrownBy([&] { http.GetCookies(throwing, nullptr); });
    EXPECT_EQ(error.GetNativeError(), 5);
}

TEST_F(FormsTest, IPAddressIsTheHostNamesFirstIPv4Address)
{
    const std::string address = http.getIPAddress();
    char name[256] = {};
    ASSERT_EQ(::gethostname(name, sizeof name - 1), 0);
    const hostent* entry = ::gethostbyname(name);
    // Without an IPv4 entry for the host name, getIPAddress answers an empty string.
    if (entry == nullptr || entry->h_addrtype != AF_INET)
    {
        EXPECT_EQ(address, "");
        return;
    }
    in_addr parsed{};
    // The answer must be a dotted IPv4 address equal to the first one the resolver lists.
    ASSERT_EQ(::inet_pton(AF_INET, address.c_str(), &parsed), 1) << address;
    EXPECT_EQ(address, ::inet_ntoa(*reinterpret_cast<in_addr*>(entry->h_addr_list[0])));
}
