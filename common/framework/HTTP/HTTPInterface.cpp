#include "common/framework/HTTP/HTTPInterface.h"

#include "common/QuenlorException.h"
#include "common/framework/HTTP/CurlHandles.h"
#include "common/framework/logger/Logger.h"

#include <cstdint>
#include <cstring>
#include <new>

const std::string HTTPInterface::MainURLKey = "MainURL";
const std::string HTTPInterface::file_contentKey = "file_content";
const std::string HTTPInterface::file_contentG2Key = "g2_userfile";
const std::string HTTPInterface::passwordKey = "password";

namespace
{
const long kLowSpeedLimit = 10;
const long kLowSpeedTime = 300;

// Every log text is built only when it will be written: masking a large
// body costs time, and a log that is off must cost nothing.
bool loggingOn()
{
    return Logger::LoggingLevel >= 1;
}

void logLine(const std::string& line)
{
    Logger::getLogger()->log(line, true);
}

// "name=value; name=value": every value up to the next ";" reads as the mask.
// A pair without "=" is taken as a bare value.
std::string maskCookieText(const std::string& text)
{
    std::string out;
    std::size_t start = 0;
    while (start <= text.size())
    {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string pair = text.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        if (equals != std::string::npos)
        {
            out += pair.substr(0, equals + 1);
            if (equals + 1 < pair.size())
                out += SecretMasker::Mask;
        }
        else if (pair.find_first_not_of(' ') != std::string::npos)
        {
            out += pair.substr(0, pair.find_first_not_of(' ')) + SecretMasker::Mask;
        }
        else
        {
            out += pair;
        }
        if (end == text.size())
            break;
        out += ';';
        start = end + 1;
    }
    return out;
}

// libcurl's Netscape line: the value is everything after the sixth tab.
// A line without six tabs is not libcurl's and is hidden whole.
std::string maskCookieLine(const char* line)
{
    const std::string text(line != nullptr ? line : "");
    std::size_t position = 0;
    for (int tab = 0; tab < 6; ++tab)
    {
        position = text.find('\t', position);
        if (position == std::string::npos)
            return SecretMasker::Mask;
        ++position;
    }
    return text.substr(0, position) + SecretMasker::Mask;
}

// A URL may carry a password in its user part or a secret in its query.
std::string maskURL(const std::string& url, const std::vector<std::string>& names)
{
    std::string out = url;
    const std::size_t scheme = out.find("://");
    if (scheme != std::string::npos)
    {
        const std::size_t hostStart = scheme + 3;
        const std::size_t hostEnd = out.find_first_of("/?#", hostStart);
        const std::size_t at = out.rfind('@', hostEnd == std::string::npos ? std::string::npos : hostEnd);
        if (at != std::string::npos && at >= hostStart)
        {
            const std::size_t colon = out.find(':', hostStart);
            if (colon != std::string::npos && colon < at)
                out.replace(colon + 1, at - colon - 1, SecretMasker::Mask);
        }
    }
    return SecretMasker(names).Feed(out);
}

size_t byteCount(size_t size, size_t nmemb)
{
    if (nmemb != 0 && size > SIZE_MAX / nmemb)
        return SIZE_MAX;
    return size * nmemb;
}
}

HTTPInterface::ResponseSink::ResponseSink(std::string& body)
    : body(body), masker(ResponseSecretNames()), logging(loggingOn())
{
}

HTTPInterface::HTTPInterface() : HTTPInterface(kLowSpeedTime)
{
}

HTTPInterface::HTTPInterface(long lowSpeedTimeSeconds) : m_pCurl(curl_easy_init()), m_lowSpeedTime(lowSpeedTimeSeconds)
{
}

HTTPInterface::~HTTPInterface()
{
    curl_easy_cleanup(m_pCurl);
}

const std::vector<std::string>& HTTPInterface::RequestSecretNames()
{
    static const std::vector<std::string> names{passwordKey, "code"};
    return names;
}

const std::vector<std::string>& HTTPInterface::ResponseSecretNames()
{
    static const std::vector<std::string> names{"password", "auth"};
    return names;
}

std::string HTTPInterface::MaskSecrets(const std::string& text, const std::vector<std::string>& names)
{
    return SecretMasker(names).Feed(text);
}

void HTTPInterface::StartRequest() const
{
    if (m_pCurl == nullptr)
        throw QuenlorException(QuenlorException::CurlInitFailed, "");
    curl_easy_reset(m_pCurl);
}

void HTTPInterface::SetTransportOptions() const
{
    // The in-memory cookie engine: no file is read, none is ever written.
    SetOption(CURLOPT_COOKIEFILE, "");
    // HTTPS only, for the request and for any redirect, so that nothing
    // goes out in the clear and no other scheme (file://) is reached.
    SetOption(CURLOPT_PROTOCOLS_STR, "https");
    SetOption(CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // libcurl's defaults, set again so that no request can run without them;
    // the trust store is the system's (libcurl's built-in bundle and path).
    SetOption(CURLOPT_SSL_VERIFYPEER, 1);
    SetOption(CURLOPT_SSL_VERIFYHOST, 2);
    // Requests run on a worker thread: no signals for resolver time-outs.
    SetOption(CURLOPT_NOSIGNAL, 1);
}

std::string HTTPInterface::HTTPGet(const std::string& a_url, const std::string& strCookie) const
{
    std::string result;
    StartRequest();
    SetTransportOptions();

    ResponseSink sink(result);
    SetOption(CURLOPT_WRITEFUNCTION, responseWriter);
    SetOption(CURLOPT_WRITEDATA, &sink);
    SetOption(CURLOPT_URL, a_url.c_str());
    SetOption(CURLOPT_HTTPGET, 1);
    if (!strCookie.empty())
        SetOption(CURLOPT_COOKIE, strCookie.c_str());

    if (loggingOn())
    {
        logLine("HTTP GET: url = " + maskURL(a_url, RequestSecretNames()));
        logLine("          cookies sent = " + maskCookieText(strCookie));
    }

    Perform();

    if (loggingOn())
    {
        logLine("          result = " + MaskSecrets(result, ResponseSecretNames()));
        logLine("              Cookies received:");
    }
    LogCookies();
    return result;
}

std::string HTTPInterface::HTTPPost(const std::string& url, const std::string& parameters,
                                    const std::string& strCookie) const
{
    return SendBody(url, parameters, strCookie, false);
}

std::string HTTPInterface::HTTPPut(const std::string& url, const std::string& parameters,
                                   const std::string& strCookie) const
{
    return SendBody(url, parameters, strCookie, true);
}

std::string HTTPInterface::SendBody(const std::string& url, const std::string& parameters,
                                    const std::string& strCookie, bool put) const
{
    std::string result;
    StartRequest();
    if (url.empty())
        return result;
    SetTransportOptions();

    // One Content-Type and one Content-Length: libcurl adds neither of its
    // own once they are in the list.
    CurlSlistPtr headers;
    for (const std::string& line :
         {std::string("Content-Type: application/xml"), "Content-Length: " + std::to_string(parameters.size())})
    {
        curl_slist* longer = curl_slist_append(headers.get(), line.c_str());
        if (longer == nullptr)
            throw std::bad_alloc();
        headers.release();
        headers.reset(longer);
    }
    SetOption(CURLOPT_HTTPHEADER, headers.get());

    ResponseSink sink(result);
    SetOption(CURLOPT_WRITEFUNCTION, responseWriter);
    SetOption(CURLOPT_WRITEDATA, &sink);

    UploadSource source(parameters);
    const curl_off_t length = static_cast<curl_off_t>(parameters.size());
    if (put)
    {
        // Framed by its length, never chunked.
        SetOption(CURLOPT_UPLOAD, 1);
        SetOption(CURLOPT_READFUNCTION, dataReader);
        SetOption(CURLOPT_READDATA, &source);
        SetOption(CURLOPT_INFILESIZE_LARGE, length);
    }
    else
    {
        // The size is given, not measured by strlen, so a NUL byte in the
        // body neither cuts it short of its Content-Length nor stalls it.
        SetOption(CURLOPT_POST, 1);
        SetOption(CURLOPT_POSTFIELDSIZE_LARGE, length);
        SetOption(CURLOPT_POSTFIELDS, parameters.data());
    }
    SetOption(CURLOPT_URL, url.c_str());
    if (!strCookie.empty())
        SetOption(CURLOPT_COOKIE, strCookie.c_str());

    if (loggingOn())
    {
        logLine("HTTP POST (url encoded): url = " + maskURL(url, RequestSecretNames()));
        logLine("           cookies sent = " + maskCookieText(strCookie));
        logLine("           posted data = " + MaskSecrets(parameters, RequestSecretNames()));
    }
    LogCookies();

    Perform();
    headers.reset();

    if (loggingOn())
    {
        logLine("          result = " + MaskSecrets(result, ResponseSecretNames()));
        logLine("              Received cookies:");
    }
    LogCookies();
    return result;
}

long HTTPInterface::Perform() const
{
    SetOption(CURLOPT_LOW_SPEED_LIMIT, static_cast<int>(kLowSpeedLimit));
    SetOption(CURLOPT_LOW_SPEED_TIME, static_cast<int>(m_lowSpeedTime));
    logLine("     curl_easy_perform");
    CurlValidate(curl_easy_perform(m_pCurl));

    long nCode = 0;
    logLine("     curl_easy_getinfo");
    CurlValidate(curl_easy_getinfo(m_pCurl, CURLINFO_RESPONSE_CODE, &nCode));
    if (nCode > 200)
        logLine("       HTTP Response code is " + std::to_string(nCode));
    if ((nCode >= 401 && nCode <= 417) || (nCode >= 500 && nCode <= 505))
        throw QuenlorException(QuenlorException::HTTPError, static_cast<int>(nCode), "");
    logLine("     Perform() complete.");
    return nCode;
}

void HTTPInterface::LogCookies() const
{
    if (!loggingOn())
        return;
    curl_slist* list = nullptr;
    CurlValidate(curl_easy_getinfo(m_pCurl, CURLINFO_COOKIELIST, &list));
    const CurlSlistPtr cookies(list);
    for (const curl_slist* entry = cookies.get(); entry != nullptr; entry = entry->next)
        logLine("              cookie = " + maskCookieLine(entry->data));
}

void HTTPInterface::CurlValidate(CURLcode code)
{
    if (code == CURLE_OK)
        return;
    const char* text = curl_easy_strerror(code);
    logLine("Curl error: " + std::to_string(static_cast<int>(code)) + " - " + text);
    throw QuenlorException(QuenlorException::CurlError, static_cast<int>(code), text);
}

void HTTPInterface::SetOption(CURLoption opt, int data) const
{
    // libcurl reads integer options as long.
    CurlValidate(curl_easy_setopt(m_pCurl, opt, static_cast<long>(data)));
}

void HTTPInterface::SetOption(CURLoption opt, const void* data) const
{
    CurlValidate(curl_easy_setopt(m_pCurl, opt, data));
}

void HTTPInterface::SetOption(CURLoption opt, size_t (&data)(void*, size_t, size_t, void*)) const
{
    CurlValidate(curl_easy_setopt(m_pCurl, opt, &data));
}

void HTTPInterface::SetOption(CURLoption opt, curl_off_t data) const
{
    CurlValidate(curl_easy_setopt(m_pCurl, opt, data));
}

size_t HTTPInterface::responseWriter(void* data, size_t size, size_t nmemb, void* writerData)
{
    if (writerData == nullptr)
        return 0;
    try
    {
        auto* sink = static_cast<ResponseSink*>(writerData);
        const size_t bytes = byteCount(size, nmemb);
        const char* piece = static_cast<const char*>(data);
        // The masker carries its state from piece to piece: each line shows
        // what this piece adds to the masked body, and a value cut between
        // pieces stays hidden in both.
        if (sink->logging)
            logLine("          Received response data : " + sink->masker.Feed(piece, bytes));
        sink->body.append(piece, bytes);
        return bytes;
    }
    catch (...)
    {
        return 0;
    }
}

size_t HTTPInterface::dataReader(void* data, size_t size, size_t nmemb, void* readerData)
{
    if (readerData == nullptr)
        return 0;
    try
    {
        auto* source = static_cast<UploadSource*>(readerData);
        const std::string& body = source->body;
        if (source->handedOver >= body.size())
            return 0;
        if (source->handedOver == 0 && loggingOn())
            logLine("          Writting data : " + MaskSecrets(body, RequestSecretNames()));
        size_t count = body.size() - source->handedOver;
        const size_t room = byteCount(size, nmemb);
        if (count > room)
            count = room;
        std::memcpy(data, body.data() + source->handedOver, count);
        source->handedOver += count;
        return count;
    }
    catch (...)
    {
        return CURL_READFUNC_ABORT;
    }
}
