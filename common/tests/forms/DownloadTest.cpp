/*
 * Exercises HTTPInterface::downloadFile against the scripted peer in both of its forms. Given a
 * URL, the plain form writes into the target as data arrives and asks the abort callback along the
 * way; on failure it leaves whatever arrived. Given form parameters, it posts a multipart body
 * with the held cookies and receives the reply into a temporary file. It then sets that file's
 * mode, moves the old target aside and renames the reply into place, so a failure leaves the old
 * target and no stray files. The fixture's umask lets modeOf tell a mode set by the download
 * (0664) from one left to the mask (0644).
 */
#include "FormsFixture.h"
#include "RootPowers.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

using namespace forms;

namespace
{
mode_t modeOf(const std::string& path)
{
    struct stat info;
    // Only the permission bits are compared, and a missing file gives 0, which no expected mode
    // equals.
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

std::set<std::string> namesIn(const std::string& folder)
{
    std::set<std::string> names;
    // Lists every entry name, hidden ones included, so a leftover temporary file or backup shows
    // up in the set.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class DownloadTest : public FormsTest
{
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        // Files are created 0664 before the mask; this one shows whether the
        // download set the mode itself.
        m_oldMask = ::umask(022);
    }
    // The mask is process-wide, so it is restored for the tests that follow.
    void TearDown() override { ::umask(m_oldMask); }

    // Puts the peer's URL for the path under MainURLKey, the key the form-based calls take the
    // address from.
    Params form(const std::string& path) const { return {{HTTPInterface::MainURLKey, peer.url(path)}}; }

    // A fresh folder per test, which namesIn checks for leftovers.
    testfiles::TempDir dir;
    mode_t m_oldMask = 0;
};
}

TEST_F(DownloadTest, PlainDownloadWritesTheBodyChunkByChunk)
{
    // The peer splits the 3000-byte body with pauses between pieces, so it reaches the client in
    // several writes.
    peer.setScript(R"({"answers": [{"status": 200, "body_repeat": {"text": "0123456789", "size": 3000},
                                    "pieces": [1000, 1000], "pause": 0.1}]})");
    const std::string target = dir.file("plain");
    // A longer old file shows the target is truncated rather than overwritten in place: 5000 bytes
    // before, 3000 after.
    testfiles::writeFile(target, std::string(5000, 'o'));
    CountingAbort neverStop(0);
    const int data = 7;

    http.downloadFile(peer.url("/file?x=1"), target, &neverStop, &data);

    std::string expected;
    while (expected.size() < 3000)
        expected += "0123456789";
    EXPECT_EQ(testfiles::readFile(target), expected.substr(0, 3000));
    // 0664 survives the 022 mask only if the download set the mode itself.
    EXPECT_EQ(modeOf(target), 0664u);
    // The callback is asked at least once per piece, so three pieces give three or more questions.
    EXPECT_GE(neverStop.asked, 3);
    EXPECT_EQ(neverStop.data, &data);
    // The counter starts with a non-null marker, so nullptr here proves that a null second
    // parameter was passed.
    EXPECT_EQ(neverStop.second, nullptr);
    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/file?x=1");
    // The plain form writes no log line that names HTTP.
    EXPECT_EQ(allMessages().find("HTTP"), std::string::npos) << "no line of its own";
}

// The callback says stop at the third chunk: what arrived before stays.
TEST_F(DownloadTest, PlainDownloadStoppedByItsCallbackThrowsCode23)
{
    peer.setScript(R"({"answers": [{"status": 200, "body_repeat": {"text": "x", "size": 3000},
                                    "pieces": [1000, 1000], "pause": 0.2}]})");
    const std::string target = dir.file("plain");
    // Answers 1 on its third question; the two pieces before it, 2000 bytes, are already in the
    // file and stay there.
    CountingAbort stopAtThird(3);

    const QuenlorException error = thrownBy([&] { http.downloadFile(peer.url("/f"), target, &stopAtThird, nullptr); });
    EXPECT_EQ(error.GetError(), QuenlorException::CurlError);
    // A stop from the callback shows up as libcurl's write error, wrapped as CurlError.
    EXPECT_EQ(error.GetNativeError(), CURLE_WRITE_ERROR);
    EXPECT_EQ(stopAtThird.asked, 3);
    EXPECT_EQ(testfiles::readFile(target), std::string(2000, 'x'));
}

TEST_F(DownloadTest, PlainDownloadOfAnErrorStatusKeepsTheErrorPageWithoutItsMode)
{
    peer.setScript(answer(500, "error page"));
    const std::string target = dir.file("plain");
    // An error status still writes its body, then throws HTTPError with the status as native code.
    const QuenlorException error = thrownBy([&] { http.downloadFile(peer.url("/f"), target, nullptr, nullptr); });
    EXPECT_EQ(error.GetError(), QuenlorException::HTTPError);
    EXPECT_EQ(error.GetNativeError(), 500);
    EXPECT_EQ(testfiles::readFile(target), "error page");
    // 0644 is the 0664 creation mode cut by the mask, so the failed download never set the mode.
    EXPECT_EQ(modeOf(target), 0644u);
}

TEST_F(DownloadTest, PlainDownloadIntoAMissingFolderThrowsOSErrorBeforeSending)
{
    const std::string target = dir.file("missing/plain");
    // The target is opened before any request: the call throws ENOENT with a message that starts
    // with the path and a colon, and the peer sees no request.
    const QuenlorException error = thrownBy([&] { http.downloadFile(peer.url("/f"), target, nullptr, nullptr); });
    EXPECT_EQ(error.GetError(), QuenlorException::OSError);
    EXPECT_EQ(error.GetNativeError(), ENOENT);
    EXPECT_EQ(std::string(error.what()).rfind(target + ": ", 0), 0u);
    EXPECT_TRUE(peer.requests().empty());
}

TEST_F(DownloadTest, MultipartDownloadReplacesTheTargetWhole)
{
    const std::string target = dir.file("target");
    testfiles::writeFile(target, "old content");
    testfiles::writeFile(dir.file("upload"), "uploaded");
    peer.setScript(R"({"routes": {"/login": [{"headers": [["Set-Cookie", "sid=dl"]]}],
                                  "/download": [{"body": "new content"}]}})");
    // The download sends the cookies that the object holds.
    http.HTTPGet(peer.url("/login"), "");
    // Drops the login's log lines, so the checks below see only the download.
    restartLog();
    Params params = form("/download");
    params[HTTPInterface::file_contentKey] = dir.file("upload");
    // Both file keys are given so the test can check how each one becomes a part.
    params[HTTPInterface::file_contentG2Key] = "/a/path";
    params["password"] = "pw";

    // The cookie string k=v is sent after the cookies the object holds, which gives sid=dl; k=v
    // below.
    http.downloadFile(params, target, "k=v", nullptr, nullptr);

    EXPECT_EQ(testfiles::readFile(target), "new content");
    EXPECT_EQ(modeOf(target), 0664u);
    // Only the target and the upload remain: the reply took the target's name and the moved-aside
    // old file is gone.
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"target", "upload"})) << "no temporary file or backup";

    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].header("Cookie"), "sid=dl; k=v");
    const auto parts = multipartParts(requests[1]);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].name, "file_content");
    EXPECT_TRUE(parts[0].isFile);
    EXPECT_EQ(parts[0].content, "uploaded");
    // In the download, g2_userfile is a text field holding the path.
    EXPECT_EQ(parts[1].name, "g2_userfile");
    EXPECT_FALSE(parts[1].isFile);
    EXPECT_EQ(parts[1].content, "/a/path");
    EXPECT_EQ(parts[2].name, "password");
    EXPECT_EQ(parts[2].content, "pw");

    const auto lines = messages();
    ASSERT_GE(lines.size(), 7u);
    // Cookie values and the password are masked in the log, while file paths and the g2_userfile
    // value show in full.
    const std::vector<std::string> head{"HTTP download: url = " + peer.url("/download"),
                                        "           cookies sent = k=" + kMask,
                                        "           parameter: file_content = " + dir.file("upload"),
                                        "           parameter: g2_userfile = /a/path",
                                        "           parameter: password = " + kMask,
                                        "     curl_easy_perform"};
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + head.size()), head);
    // The log ends with the received cookies, each value masked.
    EXPECT_EQ(lines[lines.size() - 2], "              Received cookies:");
    EXPECT_EQ(lines.back().rfind("              cookie = ", 0), 0u);
    EXPECT_EQ(lines.back().substr(lines.back().size() - kMask.size()), kMask);
    // The received cookie's raw value never appears after a tab, the field separator of a cookie
    // line.
    EXPECT_EQ(allMessages().find("\tdl"), std::string::npos);
}

TEST_F(DownloadTest, TwoMultipartDownloadsLeaveOneFileTheSecondReply)
{
    const std::string target = dir.file("target");
    peer.setScript(R"({"answers": [{"body": "first reply"}, {"body": "second reply"}]})");
    http.downloadFile(form("/d"), target, "", nullptr, nullptr);
    EXPECT_EQ(testfiles::readFile(target), "first reply");
    http.downloadFile(form("/d"), target, "", nullptr, nullptr);
    EXPECT_EQ(testfiles::readFile(target), "second reply");
    // Repeating the download leaves no backup of the first reply beside the target.
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"target"});
}

// The reply gets its mode while it still has its temporary name, so the
// target never shows the temporary file's 0600: a watcher of the folder sees
// the mode change before the move and none on the target.
TEST_F(DownloadTest, MultipartDownloadHasItsModeBeforeItTakesTheTargetsName)
{
    const std::string target = dir.file("target");
    testfiles::writeFile(target, "old content");
    peer.setScript(R"({"answers": [{"body": "new content"}]})");
    // Non-blocking, so the read loop ends when the queued events run out instead of waiting.
    const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    // Only mode changes and arrivals by rename are watched, so writing the temporary file adds no
    // events.
    ASSERT_GE(::inotify_add_watch(watcher, dir.path().c_str(), IN_ATTRIB | IN_MOVED_TO), 0);

    http.downloadFile(form("/d"), target, "", nullptr, nullptr);

    std::vector<std::string> events;
    alignas(inotify_event) char buffer[4096];
    ssize_t length = 0;
    // Once the queue is empty, read answers -1 with EAGAIN, which ends the loop.
    while ((length = ::read(watcher, buffer, sizeof buffer)) > 0)
    {
        for (ssize_t at = 0; at < length;)
        {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Any name other than target counts as other, so the test does not depend on the
            // temporary and backup names.
            const std::string name = event->len > 0 ? event->name : "";
            events.push_back(((event->mask & IN_ATTRIB) != 0 ? "mode " : "move ") +
                             (name == "target" ? name : std::string("other")));
            // Each event is the fixed header followed by len bytes of name, so this steps to the
            // next event in the buffer.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watcher);
    // The old file moves aside, the reply gets its mode, then takes the name.
    EXPECT_EQ(events, (std::vector<std::string>{"move other", "mode other", "move target"}));
    EXPECT_EQ(modeOf(target), 0664u);
}

TEST_F(DownloadTest, MultipartDownloadFollowsHTTPSRedirects)
{
    const std::string target = dir.file("target");
    // A relative Location keeps the peer's own scheme and host, so the redirect is followed: two
    // requests, the second to /final.
    peer.setScript(R"({"routes": {"/start": [{"status": 302, "headers": [["Location", "/final"]], "body": "moved"}],
                                  "/final": [{"body": "final body"}]}})");
    http.downloadFile(form("/start"), target, "", nullptr, nullptr);
    EXPECT_EQ(testfiles::readFile(target), "final body");
    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].target, "/final");
}

// Failures before the rename leave the target as it was and no temporary
// file: a redirect off HTTPS, an error status, the abort callback.
class FailedMultipartDownload : public DownloadTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(FailedMultipartDownload, LeavesTheTargetAsItWas)
{
    const std::string target = dir.file("target");
    testfiles::writeFile(target, "old content");
    // Setting 0600 beforehand lets the test see that no failure path changed the mode.
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    CountingAbort stopAtOnce(1);
    int nativeError = 0;
    switch (GetParam())
    {
    case 0:
        // The Location points to plain http, which the download does not follow, so the call fails
        // with CURLE_UNSUPPORTED_PROTOCOL.
        peer.setScript(answer(302, "moved", R"(, "headers": [["Location", "http://127.0.0.1:1/plain"]])"));
        nativeError = CURLE_UNSUPPORTED_PROTOCOL;
        break;
    case 1:
        peer.setScript(answer(503, "unavailable"));
        // An error status gives the status itself as the native code.
        nativeError = 503;
        break;
    default:
        // The callback stops the transfer at its first question, so the body never reaches the
        // target and the code is CURLE_WRITE_ERROR.
        peer.setScript(answer(200, "never written"));
        nativeError = CURLE_WRITE_ERROR;
        break;
    }

    const QuenlorException error =
        thrownBy([&] { http.downloadFile(form("/d"), target, "", GetParam() == 2 ? &stopAtOnce : nullptr, nullptr); });
    EXPECT_EQ(error.GetNativeError(), nativeError);
    EXPECT_EQ(testfiles::readFile(target), "old content");
    EXPECT_EQ(modeOf(target), 0600u);
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"target"});
}

// Case 0 is a redirect off HTTPS, case 1 an error status, and case 2 a stop by the callback.
INSTANTIATE_TEST_SUITE_P(Failures, FailedMultipartDownload, ::testing::Values(0, 1, 2));

// Renames that fail: the test gets a mount namespace of its own, with a
// private default temporary folder (on another file system than the working
// directory) and a target that is a mount point.
class RenameFailure : public DownloadTest
{
protected:
    static void SetUpTestSuite()
    {
        DownloadTest::SetUpTestSuite();
        // The peer's control folder and the test's files stay beside the
        // test, out of the private temporary folder.
        ::setenv("TMPDIR", std::filesystem::current_path().c_str(), 1);
        // Done once for the whole suite; each SetUp checks the result kept in s_refusal.
        s_refusal = rootpowers::enterPrivateMounts();
    }

    void SetUp() override
    {
        if (!s_refusal.empty())
            KP_REFUSED(rootpowers::mayMakeNamespaces(), "needs root for a mount namespace: " << s_refusal);
        DownloadTest::SetUp();
    }

    void TearDown() override
    {
        for (const std::string& point : m_mounts)
            ::umount2(point.c_str(), MNT_DETACH);
        // The folder is removed only if this test made it, so an existing /tmp/stowkeep is left
        // alone.
        if (m_madeStowkeep)
            ::rmdir("/tmp/stowkeep");
        DownloadTest::TearDown();
    }

    // A tmpfs over the default temporary folder only: the build tree (and
    // with it this test's working directory) may itself lie under /tmp.
    void mountPrivateTmp()
    {
        // An existing folder is reused, so a failing mkdir is not treated as an error.
        if (::mkdir("/tmp/stowkeep", 0700) == 0)
            m_madeStowkeep = true;
        // mode=0700 gives the tmpfs root the same mode the folder was made with.
        ASSERT_EQ(::mount("tmpfs", "/tmp/stowkeep", "tmpfs", 0, "mode=0700"), 0);
        m_mounts.push_back("/tmp/stowkeep");
    }

    void bindOver(const std::string& source, const std::string& point)
    {
        ASSERT_EQ(::mount(source.c_str(), point.c_str(), nullptr, MS_BIND, nullptr), 0);
        // Adding at the front makes TearDown detach bind mounts newest first and before the tmpfs.
        m_mounts.insert(m_mounts.begin(), point);
    }

    std::vector<std::string> m_mounts;
    bool m_madeStowkeep = false;
    static std::string s_refusal; // why there is no mount namespace; empty when there is
};

std::string RenameFailure::s_refusal;

// The target cannot be moved aside (it is busy as a mount point).
TEST_F(RenameFailure, OriginalThatCannotBeMovedStaysAsItWas)
{
    const std::string target = dir.file("target");
    testfiles::writeFile(target, "old content");
    testfiles::writeFile(dir.file("other"), "mounted content");
    // The target becomes a mount point, so renaming it fails with EBUSY, and reading it shows the
    // bound file's content.
    bindOver(dir.file("other"), target);
    peer.setScript(answer(200, "new content"));

    const QuenlorException error = thrownBy([&] { http.downloadFile(form("/d"), target, "", nullptr, nullptr); });
    EXPECT_EQ(error.GetError(), QuenlorException::OSError);
    EXPECT_EQ(error.GetNativeError(), EBUSY);
    // Unlike the ENOENT case, the message is strerror's text alone, without the path.
    EXPECT_STREQ(error.what(), std::strerror(EBUSY));
    EXPECT_EQ(testfiles::readFile(target), "mounted content");
    // Nothing was added beside the target: no temporary file and no backup.
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"other", "target"}));
    EXPECT_EQ(messages().back(), "*****Failed to rename original file****");
}

// A bare target name puts the temporary files in /tmp/stowkeep, here on
// another file system: the final rename fails and nothing is left behind.
TEST_F(RenameFailure, DownloadThatCannotBeRenamedLeavesNoFile)
{
    mountPrivateTmp();
    // The name is relative to the working directory, which lies outside the tmpfs, so the reply
    // made in /tmp/stowkeep cannot be renamed onto it.
    const std::string target = "forms-download-target";
    // Removed first, so a file left by an earlier run does not turn this into the next test's
    // case.
    std::filesystem::remove(target);
    peer.setScript(answer(200, "new content"));

    const QuenlorException error = thrownBy([&] { http.downloadFile(form("/d"), target, "", nullptr, nullptr); });
    EXPECT_EQ(error.GetError(), QuenlorException::OSError);
    EXPECT_EQ(error.GetNativeError(), EXDEV);
    EXPECT_FALSE(testfiles::exists(target));
    // The temporary file is removed after the failed rename.
    EXPECT_TRUE(namesIn("/tmp/stowkeep").empty());
    const std::string line = messages().back();
    // Only the start and end of the line are checked; the temporary name between them is not.
    EXPECT_EQ(line.rfind("*****Failed to rename downloaded file /tmp/stowkeep/stowkeep", 0), 0u) << line;
    const std::string tail = " to " + target + ". Error number: " + std::to_string(EXDEV) +
                             ", message: " + std::strerror(EXDEV);
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
}

// With the target there too, the backup is made on the other file system
// and moving the original aside is what fails.
TEST_F(RenameFailure, BareTargetOnAnotherFileSystemStaysAsItWas)
{
    mountPrivateTmp();
    const std::string target = "forms-download-target";
    testfiles::writeFile(target, "old content");
    peer.setScript(answer(200, "new content"));

    const QuenlorException error = thrownBy([&] { http.downloadFile(form("/d"), target, "", nullptr, nullptr); });
    EXPECT_EQ(error.GetNativeError(), EXDEV);
    // The original could not be moved aside, so it stays with its content.
    EXPECT_EQ(testfiles::readFile(target), "old content");
    EXPECT_TRUE(namesIn("/tmp/stowkeep").empty());
    EXPECT_EQ(messages().back(), "*****Failed to rename original file****");
    // The target lies in the working directory, outside the temporary folder, so the test removes
    // it itself.
    std::filesystem::remove(target);
}
