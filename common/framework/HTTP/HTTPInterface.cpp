// The form API (curl_formadd, CURLOPT_HTTPPOST) and CURLOPT_PROGRESSFUNCTION
// are the interface of the form posts; libcurl 7.88 marks them deprecated
// but keeps them.
#define CURL_DISABLE_DEPRECATION

#include "common/framework/HTTP/HTTPInterface.h"

#include "common/FileDescriptor.h"
#include "common/QuenlorException.h"
#include "common/framework/HTTP/CurlHandles.h"
#include "common/framework/HTTP/TempFile.h"
#include "common/framework/callback/ICallback.h"
#include "common/framework/logger/Logger.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

const std::string HTTPInterface::MainURLKey = "MainURL";
const std::string HTTPInterface::file_contentKey = "file_content";
const std::string HTTPInterface::file_contentG2Key = "g2_userfile";
const std::string HTTPInterface::passwordKey = "password";

namespace
{
const long kLowSpeedLimit = 10;

// The heading of the cookies that close a GET's lines, and that of every
// other request (the posts, the PUT, the multipart download).
const std::string kGetCookiesHeading = "              Cookies received:";
const std::string kOtherCookiesHeading = "              Received cookies:";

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

HTTPInterface::ResponseSink::ResponseSink(std::string& body, std::size_t maxBytes)
    : body(body), maxBytes(maxBytes), masker(ResponseSecretNames()), logging(loggingOn())
{
}

HTTPInterface::HTTPInterface() : HTTPInterface(DefaultLowSpeedTime)
{
}

HTTPInterface::HTTPInterface(long lowSpeedTimeSeconds, std::size_t maxAnswerBytes)
    : m_pCurl(curl_easy_init()), m_lowSpeedTime(lowSpeedTimeSeconds), m_maxAnswerBytes(maxAnswerBytes)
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

bool HTTPInterface::IsAnswerTooLarge(const QuenlorException& error)
{
    return error.GetError() == QuenlorException::CurlError && error.GetNativeError() == CURLE_FILESIZE_EXCEEDED;
}

void HTTPInterface::StartRequest() const
{
    if (m_pCurl == nullptr)
        throw QuenlorException(QuenlorException::CurlInitFailed, "");
    curl_easy_reset(m_pCurl);
}

void HTTPInterface::SetTransportOptions(bool cookieEngine) const
{
    // The in-memory cookie engine: no file is read, none is ever written.
    if (cookieEngine)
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

void HTTPInterface::CollectAnswer(ResponseSink& sink, bool bodyInMemory) const
{
    SetOption(CURLOPT_WRITEFUNCTION, responseWriter);
    SetOption(CURLOPT_WRITEDATA, &sink);
    // An announced length over the bound is refused before any of the body
    // arrives; responseWriter holds the bound for answers of no stated length.
    SetOption(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.maxBytes));
    // A server that sends a few bytes every second never trips the
    // low-speed abort; nothing waits on an answer longer than that abort's
    // own time. A file that goes out takes the time it takes, as a
    // download does: the low-speed abort and the caller's abort hold it.
    if (bodyInMemory)
        SetOption(CURLOPT_TIMEOUT, static_cast<int>(m_lowSpeedTime));
}

void HTTPInterface::LogOpening(const std::string& title, const std::string& url, const std::string& cookiesLabel,
                               const std::string& strCookie)
{
    logLine(title + maskURL(url, RequestSecretNames()));
    logLine(cookiesLabel + maskCookieText(strCookie));
}

void HTTPInterface::LogClosing(const std::string& heading, const std::string* answer) const
{
    if (loggingOn())
    {
        if (answer != nullptr)
            logLine("          result = " + MaskSecrets(*answer, ResponseSecretNames()));
        logLine(heading);
    }
    LogCookies();
}

std::string HTTPInterface::HTTPGet(const std::string& a_url, const std::string& strCookie) const
{
    std::string result;
    StartRequest();
    SetTransportOptions();

    ResponseSink sink(result, m_maxAnswerBytes);
    CollectAnswer(sink);
    SetOption(CURLOPT_URL, a_url.c_str());
    SetOption(CURLOPT_HTTPGET, 1);
    if (!strCookie.empty())
        SetOption(CURLOPT_COOKIE, strCookie.c_str());

    if (loggingOn())
        LogOpening("HTTP GET: url = ", a_url, "          cookies sent = ", strCookie);

    Perform(&sink);

    LogClosing(kGetCookiesHeading, &result);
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

    ResponseSink sink(result, m_maxAnswerBytes);
    CollectAnswer(sink);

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
        LogOpening("HTTP POST (url encoded): url = ", url, "           cookies sent = ", strCookie);
        logLine("           posted data = " + MaskSecrets(parameters, RequestSecretNames()));
    }
    LogCookies();

    Perform(&sink);
    headers.reset();

    LogClosing(kOtherCookiesHeading, &result);
    return result;
}

long HTTPInterface::Perform(const ResponseSink* sink) const
{
    SetOption(CURLOPT_LOW_SPEED_LIMIT, static_cast<int>(kLowSpeedLimit));
    SetOption(CURLOPT_LOW_SPEED_TIME, static_cast<int>(m_lowSpeedTime));
    logLine("     curl_easy_perform");
    CURLcode code = curl_easy_perform(m_pCurl);
    // The writer's refusal of an answer over the bound is libcurl's own
    // refusal of an announced length over it, not a failure to store.
    if (code == CURLE_WRITE_ERROR && sink != nullptr && sink->refused)
        code = CURLE_FILESIZE_EXCEEDED;
    CurlValidate(code);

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
        std::string& body = sink->body;
        // An answer over the bound stops here, so that memory never grows
        // with it; Perform names the refusal.
        if (bytes > sink->maxBytes - body.size())
        {
            sink->refused = true;
            return 0;
        }
        // Growth stops at the bound, not at the next doubling past it, which
        // std::string's own growth (reserve included) would reach.
        if (bytes > body.capacity() - body.size())
        {
            std::string grown;
            grown.reserve(std::min(std::max(body.capacity() * 2, body.size() + bytes), sink->maxBytes));
            grown.append(body);
            body.swap(grown);
        }
        // The masker carries its state from piece to piece: each line shows
        // what this piece adds to the masked body, and a value cut between
        // pieces stays hidden in both.
        if (sink->logging)
            logLine("          Received response data : " + sink->masker.Feed(piece, bytes));
        body.append(piece, bytes);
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

namespace
{
const mode_t kDownloadMode = 0664;

// One line per field, in key order; the URL is no field, and a secret name's
// value reads as the mask.
void logParameters(const std::map<std::string, std::string>& parameters, const std::vector<std::string>& secrets)
{
    for (const auto& entry : parameters)
    {
        if (entry.first == HTTPInterface::MainURLKey)
            continue;
        bool secret = false;
        for (const std::string& name : secrets)
            secret = secret || entry.first == name;
        logLine("           parameter: " + entry.first + " = " + (secret ? SecretMasker::Mask : entry.second));
    }
}

// The name (sixth field) and value (the rest after the sixth tab) of
// libcurl's Netscape line; false for a line with fewer than six tabs.
bool splitCookieLine(const char* line, std::string& name, std::string& value)
{
    const std::string text(line != nullptr ? line : "");
    std::size_t fifth = std::string::npos;
    std::size_t position = 0;
    for (int tab = 1; tab <= 6; ++tab)
    {
        position = text.find('\t', position);
        if (position == std::string::npos)
            return false;
        if (tab == 5)
            fifth = position;
        ++position;
    }
    name = text.substr(fifth + 1, position - 1 - (fifth + 1));
    value = text.substr(position);
    return true;
}

// The folder that the temporary files of a download go to: the target's,
// or none (TempFile's default) when the target names no folder but "/".
std::string folderOf(const std::string& filename)
{
    const std::size_t slash = filename.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return std::string();
    return filename.substr(0, slash);
}
}

HTTPInterface::CurlForm::~CurlForm()
{
    if (m_formpost != nullptr)
        curl_formfree(m_formpost);
}

void HTTPInterface::CurlForm::Add2Opt(CURLformoption opt1, const char* val1, CURLformoption opt2, const char* val2)
{
    CurlFormValidate(curl_formadd(&m_formpost, &m_lastptr, opt1, val1, opt2, val2, CURLFORM_END));
}

void HTTPInterface::CurlForm::CurlFormValidate(CURLFORMcode code)
{
    if (code != CURL_FORMADD_OK)
        throw QuenlorException(QuenlorException::CurlFormError, static_cast<int>(code), "");
}

void HTTPInterface::SetForm(CurlForm& data) const
{
    curl_httppost* head = data;
    SetOption(CURLOPT_HTTPPOST, static_cast<const void*>(head));
}

void HTTPInterface::SetOption(CURLoption opt, int (*curl_progress_callback)(void*, double, double, double, double)) const
{
    CurlValidate(curl_easy_setopt(m_pCurl, opt, curl_progress_callback));
}

std::string HTTPInterface::HTTPPost(const std::map<std::string, std::string>& urlAndParameters,
                                    const std::string& strCookie, const ICallback* abortCallback,
                                    const void* pCallbackData) const
{
    std::string result;
    StartRequest();

    TransferProgressData progress{-1, abortCallback, pCallbackData, false};
    TransferPair pair(this, &progress);
    CurlForm form;
    std::string url;
    bool sendsFile = false;
    for (const auto& entry : urlAndParameters)
    {
        const std::string& key = entry.first;
        const std::string& value = entry.second;
        if (key == MainURLKey)
        {
            url = value;
        }
        else if (key == file_contentKey || key == file_contentG2Key)
        {
            form.Add2Opt(CURLFORM_COPYNAME, key.c_str(), CURLFORM_FILE, value.c_str());
            sendsFile = true;
            // Only an upload of a file asks the caller whether to go on.
            SetOption(CURLOPT_PROGRESSDATA, &pair);
            SetOption(CURLOPT_PROGRESSFUNCTION, uploadProgress);
            SetOption(CURLOPT_NOPROGRESS, 0);
        }
        else
        {
            form.Add2Opt(CURLFORM_COPYNAME, key.c_str(), CURLFORM_COPYCONTENTS, value.c_str());
        }
    }
    if (url.empty())
        return result;

    SetTransportOptions();
    ResponseSink sink(result, m_maxAnswerBytes);
    CollectAnswer(sink, !sendsFile);
    SetForm(form);
    SetOption(CURLOPT_URL, url.c_str());
    if (!strCookie.empty())
        SetOption(CURLOPT_COOKIE, strCookie.c_str());

    if (loggingOn())
    {
        LogOpening("HTTP POST: url = ", url, "           cookies sent = ", strCookie);
        logParameters(urlAndParameters, RequestSecretNames());
        logLine("              Known cookies:");
    }
    LogCookies();

    Perform(&sink);

    LogClosing(kOtherCookiesHeading, &result);
    return result;
}

std::string HTTPInterface::HTTPPostURLEncoded(const std::map<std::string, std::string>& urlAndParameters,
                                              const std::string& strCookie) const
{
    std::string result;
    StartRequest();

    std::string url;
    std::string body;
    for (const auto& entry : urlAndParameters)
    {
        if (entry.first == MainURLKey)
        {
            url = entry.second;
            continue;
        }
        if (!body.empty())
            body += '&';
        body += entry.first + "=" + URLEncode(entry.second);
    }
    if (url.empty())
        return result;

    SetTransportOptions();
    ResponseSink sink(result, m_maxAnswerBytes);
    CollectAnswer(sink);
    SetOption(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    SetOption(CURLOPT_POSTFIELDS, body.data());
    SetOption(CURLOPT_URL, url.c_str());
    if (!strCookie.empty())
        SetOption(CURLOPT_COOKIE, strCookie.c_str());

    if (loggingOn())
    {
        LogOpening("HTTP POST (url encoded): url = ", url, "           cookies sent = ", strCookie);
        logLine("           posted data = " + MaskSecrets(body, RequestSecretNames()));
        logParameters(urlAndParameters, RequestSecretNames());
        logLine("              Known cookies:");
    }
    LogCookies();

    Perform(&sink);

    LogClosing(kOtherCookiesHeading, &result);
    return result;
}

void HTTPInterface::downloadFile(const std::string& a_url, const std::string& filename,
                                 const ICallback* abortCallback, const void* pCallbackData) const
{
    StartRequest();
    SetTransportOptions(false);
    SetOption(CURLOPT_URL, a_url.c_str());

    FileDescriptor file(-1);
    file.Open(filename.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    TransferProgressData progress{file, abortCallback, pCallbackData, false};
    TransferPair pair(this, &progress);
    SetOption(CURLOPT_WRITEDATA, &pair);
    SetOption(CURLOPT_WRITEFUNCTION, writeFileFunction);

    Perform();
    // Through the descriptor: the name may meanwhile stand for another file.
    ::fchmod(file, kDownloadMode);
}

void HTTPInterface::downloadFile(const std::map<std::string, std::string>& params, const std::string& filename,
                                 const std::string& strCookie, const ICallback* abortCallback,
                                 const void* pCallbackData) const
{
    StartRequest();

    CurlForm form;
    std::string url;
    for (const auto& entry : params)
    {
        const std::string& key = entry.first;
        if (key == MainURLKey)
            url = entry.second;
        else if (key == file_contentKey)
            form.Add2Opt(CURLFORM_COPYNAME, key.c_str(), CURLFORM_FILE, entry.second.c_str());
        else
            form.Add2Opt(CURLFORM_COPYNAME, key.c_str(), CURLFORM_COPYCONTENTS, entry.second.c_str());
    }
    if (url.empty())
        return;

    // Redirects are followed, over HTTPS only (SetTransportOptions).
    SetTransportOptions(false);
    SetOption(CURLOPT_FOLLOWLOCATION, 1);
    SetOption(CURLOPT_MAXREDIRS, 10);
    SetForm(form);
    SetOption(CURLOPT_URL, url.c_str());
    if (!strCookie.empty())
        SetOption(CURLOPT_COOKIE, strCookie.c_str());

    // Beside the target, so that the final rename stays on one file system.
    const std::string folder = folderOf(filename);
    const char* dir = folder.empty() ? nullptr : folder.c_str();
    TempFile download(dir);
    TransferProgressData progress{download, abortCallback, pCallbackData, false};
    TransferPair pair(this, &progress);
    SetOption(CURLOPT_WRITEDATA, &pair);
    SetOption(CURLOPT_WRITEFUNCTION, writeFileFunction);

    if (loggingOn())
    {
        LogOpening("HTTP download: url = ", url, "           cookies sent = ", strCookie);
        logParameters(params, RequestSecretNames());
    }

    // A failure leaves the target alone; the temporary file goes with its owner.
    Perform();

    // The reply becomes the target whole: the old file waits under a backup
    // name until the new one is in place.
    const bool existed = ::access(filename.c_str(), F_OK) == 0;
    std::string backupName;
    if (existed)
    {
        TempFile backup(dir);
        backup.Close();
        if (::rename(filename.c_str(), backup) != 0)
        {
            const int error = errno;
            logLine("*****Failed to rename original file****");
            throw QuenlorException(QuenlorException::OSError, error, std::strerror(error));
        }
        backupName = backup.getFileName();
        backup.Detach();
    }

    // Set before the rename, so that the target never shows the temporary mode.
    ::fchmod(download, kDownloadMode);
    download.Close();
    if (::rename(download, filename.c_str()) != 0)
    {
        const int error = errno;
        logLine("*****Failed to rename downloaded file " + std::string(download.getFileName()) + " to " + filename +
                ". Error number: " + std::to_string(error) + ", message: " + std::strerror(error));
        if (existed)
        {
            logLine("*****Failed to replace original file****");
            ::rename(backupName.c_str(), filename.c_str());
        }
        throw QuenlorException(QuenlorException::OSError, error, std::strerror(error));
    }
    download.Detach();
    if (existed)
        ::unlink(backupName.c_str());

    LogClosing(kOtherCookiesHeading, nullptr);
}

void HTTPInterface::GetCookies(void (*cb)(const std::string& name, const std::string& value, void* pData),
                               void* pData) const
{
    curl_slist* list = nullptr;
    CurlValidate(curl_easy_getinfo(m_pCurl, CURLINFO_COOKIELIST, &list));
    const CurlSlistPtr cookies(list);
    PassCookies(cookies.get(), cb, pData);
}

void HTTPInterface::PassCookies(const curl_slist* list, CookieCallback cb, void* pData)
{
    std::string name;
    std::string value;
    for (const curl_slist* entry = list; entry != nullptr; entry = entry->next)
    {
        if (splitCookieLine(entry->data, name, value))
            cb(name, value, pData);
    }
}

std::string HTTPInterface::GetCookie(const std::string& strCookieName) const
{
    curl_slist* list = nullptr;
    CurlValidate(curl_easy_getinfo(m_pCurl, CURLINFO_COOKIELIST, &list));
    const CurlSlistPtr cookies(list);
    // The name field must match whole: a search of the line's text would
    // answer the cookie "sid" for "id", or read a domain or path as a name.
    std::string answer;
    std::string name;
    std::string value;
    for (const curl_slist* entry = cookies.get(); entry != nullptr; entry = entry->next)
    {
        if (splitCookieLine(entry->data, name, value) && name == strCookieName)
        {
            answer = value;
            break;
        }
    }
    if (loggingOn())
        logLine("GetCookie for " + strCookieName + " = " + (answer.empty() ? std::string() : SecretMasker::Mask));
    return answer;
}

std::string HTTPInterface::URLEncode(const std::string& str) const
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(str.size() * 3);
    for (const char c : str)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z'))
        {
            out += c;
            continue;
        }
        out += '%';
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

std::string HTTPInterface::getIPAddress() const
{
    char name[256] = {};
    if (::gethostname(name, sizeof name) != 0)
        return std::string();
    name[sizeof name - 1] = '\0';

    // The reentrant form: gethostbyname's answer is shared by every thread.
    std::vector<char> buffer(1024);
    hostent entry{};
    hostent* found = nullptr;
    int resolverError = 0;
    while (::gethostbyname_r(name, &entry, buffer.data(), buffer.size(), &found, &resolverError) == ERANGE &&
           buffer.size() < 1024 * 1024)
        buffer.resize(buffer.size() * 2);
    if (found == nullptr || found->h_addrtype != AF_INET || found->h_addr_list == nullptr ||
        found->h_addr_list[0] == nullptr)
        return std::string();
    char text[INET_ADDRSTRLEN] = {};
    if (::inet_ntop(AF_INET, found->h_addr_list[0], text, sizeof text) == nullptr)
        return std::string();
    return text;
}

int HTTPInterface::uploadProgress(void* clientp, double /*dltotal*/, double /*dlnow*/, double ultotal, double ulnow)
{
    try
    {
        const auto* pair = static_cast<const TransferPair*>(clientp);
        if (pair == nullptr || pair->first == nullptr || pair->second == nullptr)
            return 0;
        return pair->first->uploadProgress(ultotal, ulnow, pair->second) ? 1 : 0;
    }
    catch (...)
    {
        // An abort callback that fails cannot say "go on".
        return 1;
    }
}

bool HTTPInterface::uploadProgress(double /*ultotal*/, double /*ulnow*/, TransferProgressData* pData) const
{
    if (pData->bCanceled)
        return true;
    if (pData->pAbortCallback == nullptr)
        return false;
    if (pData->pAbortCallback->callback(pData->pCallbackData, nullptr) != 0)
    {
        pData->bCanceled = true;
        return true;
    }
    return false;
}

size_t HTTPInterface::writeFileFunction(void* ptr, size_t size, size_t nmemb, void* stream)
{
    try
    {
        const auto* pair = static_cast<const TransferPair*>(stream);
        if (pair == nullptr || pair->first == nullptr || pair->second == nullptr)
            return 0;
        return pair->first->writeFile(ptr, size, nmemb, pair->second);
    }
    catch (...)
    {
        return 0;
    }
}

size_t HTTPInterface::writeFile(void* ptr, size_t size, size_t nmemb, TransferProgressData* pData) const
{
    if (pData->pAbortCallback != nullptr && pData->pAbortCallback->callback(pData->pCallbackData, nullptr) != 0)
        return 0;
    const size_t bytes = byteCount(size, nmemb);
    const char* data = static_cast<const char*>(ptr);
    // A write may take less than asked (a signal, a full pipe); only an
    // error or no progress ends the chunk short, which stops the transfer.
    size_t written = 0;
    while (written < bytes)
    {
        const ssize_t count = ::write(pData->fd, data + written, bytes - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        written += static_cast<size_t>(count);
    }
    return written;
}
