#pragma once

#include "common/framework/HTTP/SecretMasker.h"

#include <curl/curl.h>

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

class ICallback;
class QuenlorException;

// An HTTPS client over one libcurl easy handle, with an in-memory cookie store
// that lasts as long as the object and is shared with no other object.
//
// Every request resets the handle, speaks HTTPS only (redirects included),
// verifies the peer's certificate chain against the system's trust store and
// its host name, and logs a fixed sequence of lines in which no password,
// authorisation code or cookie value shows. Failures are QuenlorExceptions:
// CurlInitFailed without a handle, CurlError when libcurl fails (an answer
// longer than the client's bound included, see IsAnswerTooLarge), HTTPError
// for a status in 401..417 or 500..505; std::bad_alloc may pass too.
//
// One object serves one thread at a time; libcurl must have been initialised
// globally before the first object is made.
class HTTPInterface
{
public:
    static const std::string MainURLKey;
    static const std::string file_contentKey;
    static const std::string file_contentG2Key;
    static const std::string passwordKey;

    // The longest answer a request collects in memory, unless the client is
    // given another bound. A longer one is refused as it arrives, or before
    // when its length is announced (see IsAnswerTooLarge); the downloads,
    // which write to a file, have no such bound.
    static constexpr std::size_t MaxAnswerBytes = std::size_t{64} << 20;
    static constexpr long DefaultLowSpeedTime = 300;

    // Aborts a transfer slower than 10 bytes a second for 300 seconds; a
    // request whose body and answer are both in memory also ends after 300
    // seconds in all, so that a server dripping its answer cannot hold it.
    // A request that sends a file has no limit in all: it lasts as long as
    // the file takes to go out.
    HTTPInterface();
    // The same with another time in seconds for both limits, and another
    // bound for the answers collected in memory.
    explicit HTTPInterface(long lowSpeedTimeSeconds, std::size_t maxAnswerBytes = MaxAnswerBytes);
    virtual ~HTTPInterface();
    HTTPInterface(const HTTPInterface&) = delete;
    HTTPInterface& operator=(const HTTPInterface&) = delete;

    // The text with the value of every name of names replaced by
    // "**********" (the rule is SecretMasker's).
    static std::string MaskSecrets(const std::string& text, const std::vector<std::string>& names);

    // Whether error is the refusal of an answer longer than the client's
    // bound: CurlError with libcurl's CURLE_FILESIZE_EXCEEDED, whether
    // libcurl refused the announced length or the client the bytes that came.
    static bool IsAnswerTooLarge(const QuenlorException& error);

    // strCookie: "name=value" pairs joined by "; ", sent after the stored cookies.
    std::string HTTPGet(const std::string& a_url, const std::string& strCookie) const;
    // Sends parameters, an XML text, as the body; an empty url sends nothing and answers "".
    std::string HTTPPost(const std::string& url, const std::string& parameters,
                         const std::string& strCookie) const;
    // As HTTPPost, with a PUT whose body is framed by its length.
    std::string HTTPPut(const std::string& url, const std::string& parameters,
                        const std::string& strCookie) const;

    // Parameter maps are walked in key order: fields and log lines follow it.
    // MainURLKey's value is the URL and no field; without a URL nothing is
    // sent or logged and the posts answer "". The value of passwordKey (and
    // of "code") never reaches the log.

    // A multipart form POST: file_contentKey and file_contentG2Key name local
    // files sent as file parts, every other key a text part. While a file
    // part goes out, abortCallback (if any) is asked with pCallbackData
    // whether to stop; a non-zero answer ends the transfer with CurlError 42.
    std::string HTTPPost(const std::map<std::string, std::string>& urlAndParameters, const std::string& strCookie,
                         const ICallback* abortCallback, const void* pCallbackData) const;
    // A form POST with the body "key=URLEncode(value)&..." (keys as given).
    std::string HTTPPostURLEncoded(const std::map<std::string, std::string>& urlAndParameters,
                                   const std::string& strCookie) const;
    // Downloads a_url into filename (created 0664, or emptied), chunk by
    // chunk. abortCallback is asked before each chunk; a non-zero answer
    // ends the transfer with CurlError 23. After a failure the file keeps
    // what arrived. Sets no cookie option and logs nothing of its own.
    void downloadFile(const std::string& a_url, const std::string& filename, const ICallback* abortCallback,
                      const void* pCallbackData) const;
    // A multipart form POST (file_contentKey a file part, every other key a
    // text part) whose reply replaces filename, following up to ten HTTPS
    // redirects. The reply goes to a temporary file beside the target (or in
    // TempFile's default folder when filename names no folder) and is renamed
    // over it only once complete: filename ends either as it was or as the
    // whole reply, never a mixture. OSError when a temporary file or a rename
    // fails.
    void downloadFile(const std::map<std::string, std::string>& params, const std::string& filename,
                      const std::string& strCookie, const ICallback* abortCallback,
                      const void* pCallbackData) const;

    // Calls cb with the name and value of every cookie the handle holds, in
    // libcurl's order. An exception of cb passes through.
    void GetCookies(void (*cb)(const std::string& name, const std::string& value, void* pData),
                    void* pData) const;
    // The value of the first cookie with exactly this name, or "".
    std::string GetCookie(const std::string& strCookieName) const;
    // Every byte but ASCII letters and digits as "%XX" (upper-case hex).
    std::string URLEncode(const std::string& str) const;
    // The first IPv4 address of this host's name, dotted; "" when none.
    std::string getIPAddress() const;

    // What a transfer shares with its hooks, for the length of the call.
    struct TransferProgressData
    {
        int fd;
        const ICallback* pAbortCallback;
        const void* pCallbackData;
        bool bCanceled;
    };

    // A multipart form under construction, freed with the object.
    class CurlForm
    {
    public:
        CurlForm() = default;
        ~CurlForm();
        CurlForm(const CurlForm&) = delete;
        CurlForm& operator=(const CurlForm&) = delete;

        // Adds one part described by two form options. Throws
        // QuenlorException(CurlFormError, libcurl's form code, "").
        void Add2Opt(CURLformoption opt1, const char* val1, CURLformoption opt2, const char* val2);

        operator curl_httppost*() const { return m_formpost; }
        operator const curl_httppost*() const { return m_formpost; }

    private:
        static void CurlFormValidate(CURLFORMcode code);

        curl_httppost* m_formpost = nullptr;
        curl_httppost* m_lastptr = nullptr;
    };

protected:
    // The user pointer of the progress and write hooks.
    using TransferPair = std::pair<const HTTPInterface*, TransferProgressData*>;

    // Where responseWriter collects a body of at most maxBytes, with the
    // masking state of its log.
    struct ResponseSink
    {
        explicit ResponseSink(std::string& body, std::size_t maxBytes = MaxAnswerBytes);
        std::string& body;
        const std::size_t maxBytes;
        // Set when a piece would have taken the body past maxBytes.
        bool refused = false;
        SecretMasker masker;
        // Fixed for the whole body, so that the masker sees all of it or none.
        const bool logging;
    };

    // What dataReader hands to libcurl: the body and how much of it went out.
    struct UploadSource
    {
        explicit UploadSource(const std::string& body) : body(body) {}
        const std::string& body;
        std::size_t handedOver = 0;
    };

    // sink: where the answer is collected, if it is; its refusal of an
    // answer over its bound fails the request as IsAnswerTooLarge tells.
    long Perform(const ResponseSink* sink = nullptr) const;
    void LogCookies() const;
    static void CurlValidate(CURLcode code);

    void SetOption(CURLoption opt, int data) const;
    void SetOption(CURLoption opt, const void* data) const;
    void SetOption(CURLoption opt, size_t (&data)(void*, size_t, size_t, void*)) const;
    // The large-size options (CURLOPT_POSTFIELDSIZE_LARGE, CURLOPT_INFILESIZE_LARGE).
    void SetOption(CURLoption opt, curl_off_t data) const;

    // libcurl's write callback; writerData is a ResponseSink. Never throws.
    static size_t responseWriter(void* data, size_t size, size_t nmemb, void* writerData);
    // libcurl's read callback; readerData is an UploadSource. Never throws.
    static size_t dataReader(void* data, size_t size, size_t nmemb, void* readerData);

    // The form's parts as the request's multipart body.
    void SetForm(CurlForm& data) const;
    void SetOption(CURLoption opt, int (*curl_progress_callback)(void*, double, double, double, double)) const;

    // libcurl's progress hook; clientp is a TransferPair. Answers 1 (stop)
    // once the abort callback asked to stop. Never throws.
    static int uploadProgress(void* clientp, double dltotal, double dlnow, double ultotal, double ulnow);
    bool uploadProgress(double ultotal, double ulnow, TransferProgressData* pData) const;
    // libcurl's write hook of the downloads; stream is a TransferPair.
    // Answers the bytes written to pData->fd, 0 when the abort callback asks
    // to stop. Never throws.
    static size_t writeFileFunction(void* ptr, size_t size, size_t nmemb, void* stream);
    size_t writeFile(void* ptr, size_t size, size_t nmemb, TransferProgressData* pData) const;

    using CookieCallback = void (*)(const std::string& name, const std::string& value, void* pData);
    // GetCookies over a list of libcurl's Netscape lines: the name is the
    // sixth field, the value all that follows the sixth tab, tabs included
    // (libcurl itself keeps no value with a tab); a line with fewer than six
    // tabs is skipped.
    static void PassCookies(const curl_slist* list, CookieCallback cb, void* pData);

    static const std::vector<std::string>& RequestSecretNames();
    static const std::vector<std::string>& ResponseSecretNames();

    CURL* m_pCurl;

private:
    void StartRequest() const;
    // cookieEngine: switch libcurl's in-memory cookie engine on for the
    // request (the downloads leave it as the handle has it).
    void SetTransportOptions(bool cookieEngine = true) const;
    // Collects the answer into sink, bounded in size and, when the whole
    // request is in memory (no file goes out), in total time.
    void CollectAnswer(ResponseSink& sink, bool bodyInMemory = true) const;
    // The first lines of a request: its kind and URL, then the cookie text
    // it adds (logging on only).
    static void LogOpening(const std::string& title, const std::string& url, const std::string& cookiesLabel,
                           const std::string& strCookie);
    // The lines that close a request: the answer (when it was collected in
    // memory), the cookie heading and the cookies now held.
    void LogClosing(const std::string& heading, const std::string* answer) const;

    std::string SendBody(const std::string& url, const std::string& parameters, const std::string& strCookie,
                         bool put) const;

    const long m_lowSpeedTime;
    const std::size_t m_maxAnswerBytes;
};
