// The login and the backup setting end to end: the user-interface facade,
// NestrelProxy, the real worker thread, SessionProxy and its HTTP client,
// against the simulated central service and server on loopback.
//
// The worker lives for the process, so the simulator, settings.ini and the
// relay are made once per process and every test reads only the requests
// and results that follow its own start.

#include "wizard/framework/mvc/DTO/StashwellDTO.h"
#include "wizard/framework/mvc/DTO/UserCredentialsDTO.h"
#include "wizard/framework/mvc/facade/ApplicationFacade.h"
#include "wizard/framework/mvc/facade/WorkerThreadFacade.h"
#include "wizard/framework/mvc/mediator/WizardMediator.h"
#include "wizard/framework/mvc/proxy/NestrelProxy.h"
#include "wizard/tests/support/ResultRecorder.h"

#include "common/QuenlorException.h"
#include "common/framework/MVC/notification/INotification.h"
#include "common/framework/MVC/notification/Notification.h"
#include "common/linux/SystemAlert.h"

#include "NestrelSim.h"
#include "ResidentMemory.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <curl/curl.h>
#include <wx/app.h>
#include <wx/utils.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <memory>
#include <ostream>
#include <set>
#include <utility>
#include <string>
#include <vector>

namespace
{
using testpeer::NestrelSim;
using testpeer::RecordedRequest;

// Distinctive, so that any piece of them in the log is found; the
// administrator's holds every character the bodies escape.
const std::string kAdminPassword = "Adm1n&<Pa55>\"Qz7";
const std::string kUserPassword = "Us3r-Pa55-Kw4";
const std::string kBackupPassword = "Bk-Secr3t-Xy9&";

using Result = ResultRecorder::Result;

// As WizardMediator does: once a result is in, the request is no longer outstanding.
class NetworkRecorder : public ResultRecorder
{
public:
    explicit NetworkRecorder(NestrelProxy* proxy) : ResultRecorder(Param1::Owned), m_proxy(proxy) {}

    void handleNotification(INotification* notification) override
    {
        ResultRecorder::handleNotification(notification);
        m_proxy->BackgroundTaskRunning(false);
    }

private:
    NestrelProxy* m_proxy;
};

class TestApplicationFacade : public ApplicationFacade
{
public:
    void Initialize() override {}
};

template <class Done>
bool pumpUntil(Done done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        wxTheApp->ProcessPendingEvents();
        wxMilliSleep(5);
    }
    return true;
}

// The simulator, the settings the worker's first URLBuilder reads, and the relay.
struct Network
{
    Network()
        : sim({"admin:" + kAdminPassword + ":admin", "bob:" + kUserPassword + ":user"})
    {
        curl_global_init(CURL_GLOBAL_ALL);
        testfiles::writeFile(testfiles::executableDirectory() + "settings.ini",
                             "[Debug]\nLoggingLevel=1\n[Domain]\nDomain=" + sim.domain() + "\n");
        facade = new TestApplicationFacade();
        proxy = new NestrelProxy();
        recorder = new NetworkRecorder(proxy);
        facade->registerMediator(recorder);
        proxy->initialize(ApplicationFacade::key);
        facade->registerProxy(proxy);
    }

    NestrelSim sim;
    TestApplicationFacade* facade;
    NetworkRecorder* recorder;
    NestrelProxy* proxy;
    // The base URL the session holds: what the last login that got past the
    // central service's answer was given.
    std::string base;
};

Network& network()
{
    static Network instance;
    return instance;
}

UserCredentialsDTO credentials(const std::string& user, const std::string& password)
{
    UserCredentialsDTO dto;
    dto.nestrelName = "nas1";
    dto.username = user;
    dto.password = password;
    return dto;
}

StashwellDTO setting(bool enabled, const std::string& password)
{
    StashwellDTO dto;
    dto.stashwellEnabled = enabled;
    dto.password = password;
    return dto;
}

// The value of the server's session cookie in a request, or "".
std::string sessionCookie(const RecordedRequest& request)
{
    const std::string cookies = request.header("Cookie");
    const std::string key = "NESTRELSESSION=";
    const std::size_t at = cookies.find(key);
    if (at == std::string::npos)
        return "";
    const std::size_t end = cookies.find(';', at);
    return cookies.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
}

class Session : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sim().setFaults("{}");
        m_first = sim().requests().size();
    }

    static NestrelSim& sim() { return network().sim; }

    // The next result on the user-interface facade.
    static Result next()
    {
        Result result;
        if (!pumpUntil([] { return !network().recorder->results.empty(); }, std::chrono::seconds(60)))
        {
            ADD_FAILURE() << "no result";
            return result;
        }
        result = std::move(network().recorder->results.front());
        network().recorder->results.pop_front();
        EXPECT_FALSE(network().proxy->BackgroundTaskRunning());
        return result;
    }

    static Result login(const std::string& user, const std::string& password)
    {
        const UserCredentialsDTO request = credentials(user, password);
        network().proxy->GetAuthentication(request);
        EXPECT_TRUE(network().proxy->BackgroundTaskRunning());
        return next();
    }

    static Result setBackup(bool enabled, const std::string& password)
    {
        network().proxy->SetStashwell(setting(enabled, password));
        return next();
    }

    // Logs in as an administrator and expects it to work.
    static void adminLogin()
    {
        const Result result = login("admin", kAdminPassword);
        ASSERT_EQ(result.name, "AuthenticationSuccess");
        network().base = sim().serverURL();
    }

    // The requests that reached either peer since the test began.
    std::vector<RecordedRequest> newRequests() const
    {
        auto all = sim().requests();
        return std::vector<RecordedRequest>(all.begin() + static_cast<long>(std::min(m_first, all.size())), all.end());
    }

    std::size_t m_first = 0;
};

std::string serverHost()
{
    return "nas1.localhost:" + std::to_string(network().sim.serverPort());
}

TEST_F(Session, AdministratorLogsInWithFourRequestsAndTheCookieCarriesToTheBackupSetting)
{
    const Result result = login("admin", kAdminPassword);
    ASSERT_EQ(result.name, "AuthenticationSuccess");
    ASSERT_NE(result.state(), nullptr);
    EXPECT_TRUE(result.state()->userIsAdmin);
    EXPECT_EQ(result.state()->password, "");
    EXPECT_EQ(result.param2, nullptr);
    network().base = sim().serverURL();

    const Result answer = setBackup(true, kBackupPassword);
    ASSERT_EQ(answer.name, "StashwellSuccess");
    EXPECT_TRUE(answer.state()->stashwellEnabled);
    EXPECT_FALSE(answer.state()->userIsAdmin);

    const auto requests = newRequests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/rest/1.0/sessions/nestrel");
    EXPECT_EQ(requests[0].header("Host"), "www." + sim().domain());
    EXPECT_EQ(requests[0].body, credentials("admin", kAdminPassword).generateXML());

    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].target, "/api/2.0/rest/sessions");
    EXPECT_EQ(requests[1].header("Host"), serverHost());
    EXPECT_EQ(requests[1].body.rfind("<session code=\"", 0), 0u);
    EXPECT_EQ(requests[1].body.size(), std::strlen("<session code=\"\"/>") + 32);

    EXPECT_EQ(requests[2].method, "GET");
    EXPECT_EQ(requests[2].target, "/api/2.0/rest/users/admin");
    EXPECT_EQ(requests[3].method, "GET");
    EXPECT_EQ(requests[3].target, "/api/2.0/rest/stashwell");
    EXPECT_EQ(requests[4].method, "PUT");
    EXPECT_EQ(requests[4].target, "/api/2.0/rest/stashwell");
    EXPECT_EQ(requests[4].body, setting(true, kBackupPassword).generateXML());
    for (std::size_t i = 2; i < 5; ++i)
        EXPECT_EQ(requests[i].header("Host"), serverHost()) << i;

    // The cookie of answer 2 ties requests 3 to 5 to the login; the central
    // service's own cookie never goes to the server.
    const std::string cookie = sessionCookie(requests[2]);
    EXPECT_EQ(cookie.size(), 32u);
    EXPECT_EQ(sessionCookie(requests[3]), cookie);
    EXPECT_EQ(sessionCookie(requests[4]), cookie);
    for (std::size_t i = 1; i < 5; ++i)
        EXPECT_EQ(requests[i].header("Cookie").find("csid="), std::string::npos) << i;
}

TEST_F(Session, OtherUserLogsInWithThreeRequestsAndNoBackupState)
{
    const Result result = login("bob", kUserPassword);
    ASSERT_EQ(result.name, "AuthenticationSuccess");
    EXPECT_FALSE(result.state()->userIsAdmin);
    EXPECT_FALSE(result.state()->stashwellEnabled);
    network().base = sim().serverURL();

    const auto requests = newRequests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].target, "/api/2.0/rest/users/bob");
    EXPECT_FALSE(sessionCookie(requests[2]).empty());
}

TEST_F(Session, BackupSettingCarriesTheServersAnswerAndTheNextLoginReadsIt)
{
    adminLogin();
    Result answer = setBackup(true, kBackupPassword);
    ASSERT_EQ(answer.name, "StashwellSuccess");
    EXPECT_TRUE(answer.state()->stashwellEnabled);

    Result result = login("admin", kAdminPassword);
    ASSERT_EQ(result.name, "AuthenticationSuccess");
    EXPECT_TRUE(result.state()->stashwellEnabled);

    // A server that keeps its state answers it, whatever was asked.
    sim().setFaults(R"({"setting": {"kind": "stale"}})");
    answer = setBackup(false, "");
    ASSERT_EQ(answer.name, "StashwellSuccess");
    EXPECT_TRUE(answer.state()->stashwellEnabled);

    sim().setFaults("{}");
    answer = setBackup(false, "");
    ASSERT_EQ(answer.name, "StashwellSuccess");
    EXPECT_FALSE(answer.state()->stashwellEnabled);
    result = login("admin", kAdminPassword);
    ASSERT_EQ(result.name, "AuthenticationSuccess");
    EXPECT_FALSE(result.state()->stashwellEnabled);
}

TEST_F(Session, AnswersCutInsideTheirSecretsAreReadWhole)
{
    sim().setFaults(R"({"central": {"kind": "pieces", "size": 5}, "login": {"kind": "pieces"},
                        "user": {"kind": "pieces", "size": 1, "pause": 0.005}})");
    adminLogin();
    EXPECT_EQ(newRequests().size(), 4u);
}

// One failure of the road: what is faulted, and what must arrive.
enum class Base
{
    Previous, // answer 1 was no usable answer: the session keeps its URL
    Server,   // the simulated server's base URL
    PlainHttp // the base URL the central service named, of scheme http
};

struct FailureRow
{
    const char* label;
    const char* faults;
    const char* user;     // "admin", "bob", or "intruder" (a wrong password)
    bool backupSetting;   // the failing request is the backup setting
    QuenlorException::ErrorType type;
    int nativeCode;       // -1: any positive code (the XML library's)
    Base base;
    std::size_t requests; // that reached the peers, the failing one included
};

class Failures : public Session, public ::testing::WithParamInterface<FailureRow>
{
};

TEST_P(Failures, ArriveAsTheirFailureNotification)
{
    const FailureRow& row = GetParam();
    const std::string user = row.user;
    if (row.backupSetting)
    {
        // The backup setting goes to the server of the last login.
        const Result result = login(user, user == "admin" ? kAdminPassword : kUserPassword);
        ASSERT_EQ(result.name, "AuthenticationSuccess");
        network().base = sim().serverURL();
        m_first = sim().requests().size();
    }
    std::string faults = row.faults;
    const std::size_t port = faults.find("SERVER_PORT");
    if (port != std::string::npos)
        faults.replace(port, std::strlen("SERVER_PORT"), std::to_string(sim().serverPort()));
    sim().setFaults(faults);

    const std::string password = user == "admin" ? kAdminPassword : user == "bob" ? kUserPassword : "wrong";
    const Result result = row.backupSetting ? setBackup(true, user == "admin" ? kBackupPassword : "x")
                                            : login(user == "intruder" ? "admin" : user, password);
    ASSERT_EQ(result.name, row.backupSetting ? "StashwellFailure" : "AuthenticationFailure");
    ASSERT_NE(result.error(), nullptr);
    EXPECT_EQ(result.error()->GetError(), row.type) << result.error()->what();
    if (row.nativeCode < 0)
        EXPECT_GT(result.error()->GetNativeError(), 0);
    else
        EXPECT_EQ(result.error()->GetNativeError(), row.nativeCode) << result.error()->what();

    if (row.backupSetting)
    {
        EXPECT_EQ(result.param2, nullptr);
    }
    else
    {
        std::string expected = network().base;
        if (row.base == Base::Server)
            expected = sim().serverURL();
        if (row.base == Base::PlainHttp)
            expected = "http://nas1.localhost:" + std::to_string(sim().serverPort());
        EXPECT_EQ(result.base(), expected);
        network().base = expected;
    }
    EXPECT_EQ(newRequests().size(), row.requests);

    // The worker goes on: the next login works.
    sim().setFaults("{}");
    adminLogin();
}

using Q = QuenlorException;

INSTANTIATE_TEST_SUITE_P(
    Road, Failures,
    ::testing::Values(
        FailureRow{"wrong password", "{}", "intruder", false, Q::ResponseExceptionError, 1001, Base::Previous, 1},
        FailureRow{"central error", R"({"central": {"kind": "error", "code": 1011, "text": "t"}})", "admin", false,
                   Q::ResponseExceptionError, 1011, Base::Previous, 1},
        FailureRow{"central status", R"({"central": {"kind": "status", "status": 500}})", "admin", false,
                   Q::HTTPError, 500, Base::Previous, 1},
        FailureRow{"central empty", R"({"central": {"kind": "empty"}})", "admin", false, Q::ResponseParseFailure, 0,
                   Base::Previous, 1},
        FailureRow{"central malformed", R"({"central": {"kind": "malformed"}})", "admin", false, Q::XMLParserError,
                   -1, Base::Previous, 1},
        FailureRow{"no session", R"({"central": {"kind": "no-session"}})", "admin", false, Q::CantGetRoot, 0,
                   Base::Previous, 1},
        FailureRow{"session too deep", R"({"central": {"kind": "deep-session"}})", "admin", false, Q::CantGetRoot, 0,
                   Base::Previous, 1},
        FailureRow{"central wrong host", R"({"central_tls": "wrong-host"})", "admin", false, Q::CurlError,
                   CURLE_PEER_FAILED_VERIFICATION, Base::Previous, 0},
        FailureRow{"central stalls and drops", R"({"central": {"kind": "stall", "seconds": 1}})", "admin", false,
                   Q::CurlError, CURLE_PARTIAL_FILE, Base::Previous, 1},
        FailureRow{"server URL of scheme http", R"({"server_url": "http://nas1.localhost:SERVER_PORT"})", "admin",
                   false, Q::CurlError, CURLE_UNSUPPORTED_PROTOCOL, Base::PlainHttp, 1},
        FailureRow{"server login error", R"({"login": {"kind": "child-error", "code": 2001}})", "admin", false,
                   Q::ResponseExceptionError, 2001, Base::Server, 2},
        FailureRow{"server login root error", R"({"login": {"kind": "error", "code": 77}})", "admin", false,
                   Q::ResponseExceptionError, 77, Base::Server, 2},
        FailureRow{"server login status", R"({"login": {"kind": "status", "status": 503}})", "admin", false,
                   Q::HTTPError, 503, Base::Server, 2},
        FailureRow{"server login empty", R"({"login": {"kind": "empty"}})", "admin", false, Q::ResponseParseFailure, 0,
                   Base::Server, 2},
        FailureRow{"server login malformed", R"({"login": {"kind": "malformed"}})", "admin", false, Q::XMLParserError,
                   -1, Base::Server, 2},
        FailureRow{"server wrong host", R"({"server_tls": "wrong-host"})", "admin", false, Q::CurlError,
                   CURLE_PEER_FAILED_VERIFICATION, Base::Server, 1},
        FailureRow{"user record unauthorised", R"({"user": {"kind": "status", "status": 401}})", "bob", false,
                   Q::HTTPError, 401, Base::Server, 3},
        FailureRow{"user record error", R"({"user": {"kind": "child-error", "code": 2005}})", "bob", false,
                   Q::ResponseExceptionError, 2005, Base::Server, 3},
        FailureRow{"user record empty", R"({"user": {"kind": "empty"}})", "bob", false, Q::ResponseParseFailure, 0,
                   Base::Server, 3},
        FailureRow{"backup state error", R"({"state": {"kind": "error", "code": 88}})", "admin", false,
                   Q::ResponseExceptionError, 88, Base::Server, 4},
        FailureRow{"backup state malformed", R"({"state": {"kind": "malformed"}})", "admin", false,
                   Q::XMLParserError, -1, Base::Server, 4},
        FailureRow{"backup state stalls and drops", R"({"state": {"kind": "stall", "seconds": 1}})", "admin", false,
                   Q::CurlError, CURLE_PARTIAL_FILE, Base::Server, 4},
        FailureRow{"setting status", R"({"setting": {"kind": "status", "status": 500}})", "admin", true, Q::HTTPError,
                   500, Base::Server, 1},
        FailureRow{"setting empty", R"({"setting": {"kind": "empty"}})", "admin", true, Q::ResponseParseFailure, 0,
                   Base::Server, 1},
        FailureRow{"setting malformed", R"({"setting": {"kind": "malformed"}})", "admin", true, Q::XMLParserError, -1,
                   Base::Server, 1},
        FailureRow{"setting refused to a user", "{}", "bob", true, Q::ResponseExceptionError, 2003, Base::Server, 1}));

namespace
{
// A test's name from its row's label: letters and digits, "_" for the rest.
template <class Row>
std::string labelName(const ::testing::TestParamInfo<Row>& info)
{
    std::string name;
    for (const char* c = info.param.label; *c != '\0'; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// What the wizard shows for a failure: a copy handed to the mediator that
// the program registers on the user-interface facade.
std::string shownFor(const Result& result)
{
    std::vector<wxString> shown;
    SetSystemAlertResponder([&shown](const SystemAlert& alert) {
        shown.push_back(alert.text);
        return 0;
    });
    WizardMediator mediator;
    Notification copy(result.name, result.error() != nullptr ? result.error()->clone() : nullptr, result.param2);
    mediator.handleNotification(&copy);
    SetSystemAlertResponder(nullptr);
    EXPECT_EQ(shown.size(), 1u);
    return shown.empty() ? std::string() : shown.front().utf8_string();
}

// A fault that answers the step with these bytes.
std::string answerOf(const std::string& step, const std::string& body)
{
    return R"({")" + step + R"(": {"kind": "body", "body_hex": ")" + testpeer::hex(body) + R"("}})";
}

// Elements opened one inside the other, beyond the library's depth limit.
std::string tooDeep()
{
    std::string text;
    for (int depth = 0; depth < 300; ++depth)
        text += "<a>";
    return text;
}

struct MessageRow
{
    const char* label;
    std::string faults;
    const char* user;   // "admin", "bob", or "intruder" (a wrong password)
    bool backupSetting; // the failing request is the backup setting
    const char* message;
    std::string secret; // of the answer: no piece of it in the log or the error
};

void PrintTo(const MessageRow& row, std::ostream* out)
{
    *out << row.label;
}

class Messages : public Session, public ::testing::WithParamInterface<MessageRow>
{
};
}

// Failures from the peers' answers, through the session and the relay, to
// the text the wizard shows.
TEST_P(Messages, ShowTheTextOfTheirKind)
{
    const MessageRow& row = GetParam();
    const std::string user = row.user;
    const std::string password = user == "admin" ? kAdminPassword : user == "bob" ? kUserPassword : "wrong";
    if (row.backupSetting)
    {
        ASSERT_EQ(login(user, password).name, "AuthenticationSuccess");
    }
    const std::size_t logStart = testfiles::readFile("Log.txt").size();
    sim().setFaults(row.faults);

    const Result result = row.backupSetting ? setBackup(true, kBackupPassword)
                                            : login(user == "intruder" ? "admin" : user, password);
    ASSERT_EQ(result.name, row.backupSetting ? "StashwellFailure" : "AuthenticationFailure");
    ASSERT_NE(result.error(), nullptr);
    EXPECT_EQ(shownFor(result), row.message) << result.error()->what();

    if (!row.secret.empty())
    {
        const std::string log = testfiles::readFile("Log.txt").substr(logStart);
        const std::string what = result.error()->what();
        // The record gives the error's number and place instead.
        EXPECT_NE(log.find("XML error " + std::to_string(result.error()->GetNativeError()) + " at line 1, column "),
                  std::string::npos)
            << log;
        for (std::size_t at = 0; at + 4 <= row.secret.size(); ++at)
        {
            const std::string piece = row.secret.substr(at, 4);
            EXPECT_EQ(log.find(piece), std::string::npos) << piece << " in\n" << log;
            EXPECT_EQ(what.find(piece), std::string::npos) << piece << " in " << what;
        }
        EXPECT_EQ(log.find("Bytes:"), std::string::npos) << log;
        EXPECT_EQ(what.find("Bytes:"), std::string::npos) << what;
    }
}

namespace
{
const std::string kLatin1Code = "Q7k\xE4SECRETz9";
const std::string kEntityName = "Hidden5ecret";

std::string centralAnswer(const std::string& auth)
{
    return R"(<response code="0"><session nestrel="nas1" username="admin" auth=")" + auth +
           R"(" url="https://nas1.localhost:1"/></response>)";
}
}

INSTANTIATE_TEST_SUITE_P(
    Road, Messages,
    ::testing::Values(
        // Answers that cannot be read say so, never another failure's text.
        MessageRow{"central cut short", R"({"central": {"kind": "malformed"}})", "admin", false,
                   "answer unreadable [77]", ""},
        MessageRow{"central nested too deep", answerOf("central", tooDeep()), "admin", false,
                   "answer unreadable [1]", ""},
        MessageRow{"central Latin-1 byte in the code", answerOf("central", centralAnswer(kLatin1Code)), "admin",
                   false, "answer unreadable [9]", kLatin1Code},
        MessageRow{"central entity in the code", answerOf("central", centralAnswer("ab&" + kEntityName + ";cd")),
                   "admin", false, "answer unreadable [26]", kEntityName},
        MessageRow{"server login mismatched tag", answerOf("login", R"(<session userURI="/x"></sessions>)"), "admin",
                   false, "answer unreadable [76]", ""},
        MessageRow{"setting cut short", R"({"setting": {"kind": "malformed"}})", "admin", true,
                   "server answer unreadable [77]", ""},
        // The keys of peers' codes, statuses and transfer failures stay.
        MessageRow{"wrong password", "{}", "intruder", false, "1501", ""},
        MessageRow{"central status", R"({"central": {"kind": "status", "status": 401}})", "admin", false, "901", ""},
        // Without [Default] Domain in settings.ini: the default service domain.
        MessageRow{"central error 3", R"({"central": {"kind": "error", "code": 3}})", "admin", false,
                   "cannot parse at [nestrel.com]", ""},
        MessageRow{"central error 5", R"({"central": {"kind": "error", "code": 5}})", "admin", false,
                   "invalid parameter at [nestrel.com]", ""},
        // Once the service has named a server's address, a connection
        // failure names the server.
        MessageRow{"server not listening", R"({"server_url": "https://nas1.localhost:9"})", "admin", false,
                   "communication error [https://nas1.localhost:9]", ""}),
    labelName<MessageRow>);

namespace
{
const std::size_t kMiB = std::size_t{1} << 20;
// What an answer far larger than any real one may add to the program at its
// peak; parsing it whole would take fifty times its length.
const std::size_t kPeakGrowth = 250 * kMiB;

// An answer of size bytes from a step: head, then text repeated; framing
// "length" announces its size, "close" ends it with the connection.
std::string largeAnswer(const std::string& step, std::size_t size, const std::string& framing,
                        const std::string& head, const std::string& text)
{
    std::string fault = R"({")" + step + R"(": {"kind": "large", "size": )" + std::to_string(size) +
                        R"(, "framing": ")" + framing + R"(", "text": )" + testpeer::jsonString(text);
    if (!head.empty())
        fault += R"(, "head": )" + testpeer::jsonString(head);
    return fault + "}}";
}

// Ever deeper elements with a character between them, inside an open root:
// a tree of some fifty times its text.
std::string nestedAnswer(const std::string& step, std::size_t size, const std::string& framing)
{
    return largeAnswer(step, size, framing, "<response>", "x<a/>");
}

// The step's real answer, then blanks up to size bytes.
std::string paddedAnswer(const std::string& step, std::size_t size, const std::string& framing)
{
    return largeAnswer(step, size, framing, "", " ");
}

struct LargeRow
{
    const char* label;
    std::string faults;
    bool backupSetting; // the answer is the backup setting's
    const char* message;
};

void PrintTo(const LargeRow& row, std::ostream* out)
{
    *out << row.label;
}

class LargeAnswers : public Session, public ::testing::WithParamInterface<LargeRow>
{
};
}

// Answers far larger than any real one are refused as they arrive, with
// the text of an answer that cannot be read, and the program's memory
// stays near its idle size.
TEST_P(LargeAnswers, AreRefusedAsUnreadableWithoutTheirMemory)
{
    const LargeRow& row = GetParam();
    if (row.backupSetting)
    {
        ASSERT_EQ(login("admin", kAdminPassword).name, "AuthenticationSuccess");
    }
    sim().setFaults(row.faults);

    const std::size_t idle = testmemory::startNewPeak();
    const Result result = row.backupSetting ? setBackup(true, kBackupPassword) : login("admin", kAdminPassword);
    const std::size_t growth = testmemory::peakBytes() - idle;
    RecordProperty("peak_growth_bytes", std::to_string(growth));
    EXPECT_LT(growth, kPeakGrowth);
    ASSERT_EQ(result.name, row.backupSetting ? "StashwellFailure" : "AuthenticationFailure");
    ASSERT_NE(result.error(), nullptr);
    EXPECT_EQ(shownFor(result), row.message) << result.error()->what();

    sim().setFaults("{}");
    adminLogin();
}

INSTANTIATE_TEST_SUITE_P(
    Road, LargeAnswers,
    ::testing::Values(
        LargeRow{"central nested 60 MiB", nestedAnswer("central", 60 * kMiB, "close"), false,
                 "answer unreadable [63]"},
        LargeRow{"central over 64 MiB", nestedAnswer("central", 65 * kMiB, "length"), false,
                 "answer unreadable [63]"},
        LargeRow{"server login nested 60 MiB", nestedAnswer("login", 60 * kMiB, "close"), false,
                 "answer unreadable [63]"},
        LargeRow{"server login over 64 MiB", nestedAnswer("login", 65 * kMiB, "length"), false,
                 "answer unreadable [63]"},
        LargeRow{"setting nested 60 MiB", nestedAnswer("setting", 60 * kMiB, "close"), true,
                 "server answer unreadable [63]"},
        LargeRow{"setting over 64 MiB", nestedAnswer("setting", 65 * kMiB, "length"), true,
                 "server answer unreadable [63]"}),
    labelName<LargeRow>);

class AnswerBound : public Session, public ::testing::WithParamInterface<const char*>
{
};

// The session reads answers of up to 1 MiB, whether their size is
// announced or they end with the connection.
TEST_P(AnswerBound, HoldsAnAnswerOfTheBoundAndRefusesOneByteMore)
{
    const std::string framing = GetParam();
    sim().setFaults(paddedAnswer("central", kMiB, framing));
    EXPECT_EQ(login("admin", kAdminPassword).name, "AuthenticationSuccess");

    sim().setFaults(paddedAnswer("central", kMiB + 1, framing));
    const Result result = login("admin", kAdminPassword);
    ASSERT_EQ(result.name, "AuthenticationFailure");
    ASSERT_NE(result.error(), nullptr);
    EXPECT_EQ(result.error()->GetError(), QuenlorException::CurlError);
    EXPECT_EQ(result.error()->GetNativeError(), CURLE_FILESIZE_EXCEEDED);
    EXPECT_EQ(shownFor(result), "answer unreadable [63]");
    EXPECT_EQ(newRequests().size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(Framing, AnswerBound, ::testing::Values("length", "close"));

TEST_F(Session, NoSecretReachesTheLog)
{
    // A full run with answers cut inside their secrets, and a failure.
    sim().setFaults(R"({"central": {"kind": "pieces", "size": 4}, "login": {"kind": "pieces", "size": 4}})");
    adminLogin();
    sim().setFaults("{}");
    ASSERT_EQ(setBackup(true, kBackupPassword).name, "StashwellSuccess");
    sim().setFaults(R"({"state": {"kind": "malformed"}})");
    ASSERT_EQ(login("admin", kAdminPassword).name, "AuthenticationFailure");
    sim().setFaults(R"({"central": {"kind": "pieces", "size": 3}})");
    ASSERT_EQ(login("bob", kUserPassword).name, "AuthenticationSuccess");

    std::set<std::string> secrets = {kAdminPassword, kUserPassword, kBackupPassword, "Adm1n&amp;&lt;Pa55&gt;&quot;Qz7"};
    for (const RecordedRequest& request : sim().requests())
    {
        const std::size_t code = request.body.find("code=\"");
        if (code != std::string::npos)
            secrets.insert(request.body.substr(code + 6, 32));
        std::string cookies = request.header("Cookie");
        for (std::size_t at = cookies.find('='); at != std::string::npos; at = cookies.find('=', at + 1))
        {
            const std::size_t end = cookies.find(';', at);
            secrets.insert(cookies.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1));
        }
    }
    ASSERT_GE(secrets.size(), 8u);

    const std::string log = testfiles::readFile("Log.txt");
    ASSERT_NE(log.find("exception caught. something bad happened, exiting:\n"), std::string::npos);
    // No six characters in a row of any secret.
    for (const std::string& secret : secrets)
        for (std::size_t at = 0; at + 6 <= secret.size(); ++at)
            EXPECT_EQ(log.find(secret.substr(at, 6)), std::string::npos) << secret.substr(at, 6);
}

// The relay under the real session: the worker's order and timing.
TEST_F(Session, StartupWorkerRunsBeforeTheFirstRequest)
{
    // Queued at once, before the worker has necessarily run "startupworker".
    network().proxy->GetAuthentication(credentials("admin", kAdminPassword));
    const Result result = next();
    EXPECT_EQ(result.name, "AuthenticationSuccess");
    ASSERT_NE(Facade::getInstance(WorkerThreadFacade::key), nullptr);
}

TEST_F(Session, RequestsQueuedTogetherAreHandledInQueueOrder)
{
    network().proxy->GetAuthentication(credentials("admin", kAdminPassword));
    network().proxy->SetStashwell(setting(true, kBackupPassword));
    network().proxy->GetAuthentication(credentials("admin", kAdminPassword));
    network().proxy->SetStashwell(setting(false, ""));
    network().proxy->GetAuthentication(credentials("admin", kAdminPassword));

    const std::vector<std::pair<std::string, bool>> expected = {{"AuthenticationSuccess", false},
                                                                {"StashwellSuccess", true},
                                                                {"AuthenticationSuccess", true},
                                                                {"StashwellSuccess", false},
                                                                {"AuthenticationSuccess", false}};
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        const Result result = next();
        ASSERT_EQ(result.name, expected[i].first) << i;
        // The first login may meet the state another test left.
        if (i > 0)
        {
            EXPECT_EQ(result.state()->stashwellEnabled, expected[i].second) << i;
        }
    }
    std::vector<std::string> methods;
    for (const RecordedRequest& request : newRequests())
        methods.push_back(request.method);
    EXPECT_EQ(methods, (std::vector<std::string>{"POST", "POST", "GET", "GET", "PUT", "POST", "POST", "GET", "GET",
                                                 "PUT", "POST", "POST", "GET", "GET"}));
}

TEST_F(Session, RequestQueuedWhileTheWorkerSleepsIsTakenWithinAboutASecond)
{
    adminLogin();
    // The worker has found its queue empty and sleeps.
    wxMilliSleep(1500);
    m_first = sim().requests().size();
    const auto queued = std::chrono::steady_clock::now();
    network().proxy->GetAuthentication(credentials("bob", kUserPassword));
    ASSERT_TRUE(pumpUntil([this] { return !newRequests().empty(); }, std::chrono::seconds(30)));
    // At most the worker's 1000 ms sleep plus a TLS handshake; generous for
    // sanitizer builds.
    EXPECT_LT(std::chrono::steady_clock::now() - queued, std::chrono::seconds(5));
    EXPECT_EQ(next().name, "AuthenticationSuccess");
}
}
