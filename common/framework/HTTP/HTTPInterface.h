#pragma once

#include "common/framework/HTTP/SecretMasker.h"

#include <curl/curl.h>

#include <cstddef>
#include <string>
#include <vector>

// An HTTPS client over one libcurl easy handle, with an in-memory cookie store
// that lasts as long as the object and is shared with no other object.
//
// Every request resets the handle, speaks HTTPS only (redirects included),
// verifies the peer's certificate chain against the system's trust store and
// its host name, and logs a fixed sequence of lines in which no password,
// authorisation code or cookie value shows. Failures are QuenlorExceptions:
// CurlInitFailed without a handle, CurlError when libcurl fails, HTTPError for
// a status in 401..417 or 500..505; std::bad_alloc may pass too.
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

    HTTPInterface();
    virtual ~HTTPInterface();
    HTTPInterface(const HTTPInterface&) = delete;
    HTTPInterface& operator=(const HTTPInterface&) = delete;

    // The text with the value of every name of names replaced by
    // "**********" (the rule is SecretMasker's).
    static std::string MaskSecrets(const std::string& text, const std::vector<std::string>& names);

    // strCookie: "name=value" pairs joined by "; ", sent after the stored cookies.
    std::string HTTPGet(const std::string& a_url, const std::string& strCookie) const;
    // Sends parameters, an XML text, as the body; an empty url sends nothing and answers "".
    std::string HTTPPost(const std::string& url, const std::string& parameters,
                         const std::string& strCookie) const;
    // As HTTPPost, with a PUT whose body is framed by its length.
    std::string HTTPPut(const std::string& url, const std::string& parameters,
                        const std::string& strCookie) const;

protected:
    // Where responseWriter collects a body, with the masking state of its log.
    struct ResponseSink
    {
        explicit ResponseSink(std::string& body);
        std::string& body;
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

    // Aborts a transfer slower than 10 bytes a second for this long: 300
    // seconds for the public constructor.
    explicit HTTPInterface(long lowSpeedTimeSeconds);

    long Perform() const;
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

    static const std::vector<std::string>& RequestSecretNames();
    static const std::vector<std::string>& ResponseSecretNames();

    CURL* m_pCurl;

private:
    void StartRequest() const;
    void SetTransportOptions() const;
    std::string SendBody(const std::string& url, const std::string& parameters, const std::string& strCookie,
                         bool put) const;

    const long m_lowSpeedTime;
};
