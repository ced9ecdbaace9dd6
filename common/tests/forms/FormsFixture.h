/*
 * FormsTest puts an OpenHTTPInterface beside the logged peer fixture, so every form and download
 * test talks to the peer through one client. multipartParts, with quoted reading one attribute
 * from a part's head, turns a recorded request body back into Part values for field-by-field
 * checks.
 */
#pragma once

// What the form and download tests share: the peer, the client with its
// protected parts open, an abort callback that counts its questions, the
// parts of a multipart body as the peer received it, and the log lines.

#include "common/QuenlorException.h"
#include "common/framework/HTTP/HTTPInterface.h"
#include "common/framework/callback/ICallback.h"
#include "common/framework/logger/Logger.h"

#include "PeerFixture.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace forms
{
using testpeer::answer;
using testpeer::thrownBy;
using Params = std::map<std::string, std::string>;

// The text that every masked value appears as in the log.
const std::string kMask = "**********";

class OpenHTTPInterface : public HTTPInterface
{
public:
    using HTTPInterface::HTTPInterface;
    using HTTPInterface::PassCookies;
    using HTTPInterface::TransferPair;
    using HTTPInterface::uploadProgress;
    using HTTPInterface::writeFileFunction;

    CURL* handle() const { return m_pCurl; }
    // Leaves the object with a null handle, which each form call answers with CurlInitFailed.
    void dropHandle()
    {
        curl_easy_cleanup(m_pCurl);
        m_pCurl = nullptr;
    }
};

// Answers 0 until its question number stopAt (from 1), then 1; 0 never stops.
class CountingAbort : public ICallback
{
public:
    explicit CountingAbort(int stopAt) : m_stopAt(stopAt) {}

    int operator()(const void* p1, const void* p2) const override { return callback(p1, p2); }
    // The ICallback methods are const, so the fields they record are mutable.
    int callback(const void* p1, const void* p2) const override
    {
        ++asked;
        data = p1;
        second = p2;
        // Once asked reaches stopAt, it keeps answering 1 to every later question.
        return m_stopAt != 0 && asked >= m_stopAt ? 1 : 0;
    }

    mutable int asked = 0;
    mutable const void* data = nullptr;
    // Starts non-null, so a test can tell that a null second parameter was really passed.
    mutable const void* second = reinterpret_cast<const void*>(1);

private:
    int m_stopAt;
};

// One part of a multipart/form-data body.
struct Part
{
    std::string name;
    bool isFile = false;
    std::string filename;
    std::string content;
};

// Returns the text between the quotes after key="; found reports whether the attribute exists,
// which marks a part as a file when the key is filename.
inline std::string quoted(const std::string& head, const std::string& key, bool& found)
{
    const std::size_t start = head.find(key + "=\"");
    found = start != std::string::npos;
    if (!found)
        return std::string();
    const std::size_t begin = start + key.size() + 2;
    // Reads up to the next quote; without one, the count npos - begin makes substr take the rest.
    return head.substr(begin, head.find('"', begin) - begin);
}

inline std::vector<Part> multipartParts(const testpeer::RecordedRequest& request)
{
    std::vector<Part> parts;
    const std::string type = request.header("Content-Type");
    const std::size_t marker = type.find("boundary=");
    if (type.rfind("multipart/form-data", 0) != 0 || marker == std::string::npos)
    {
        ADD_FAILURE() << "not a multipart body: " << type;
        return parts;
    }
    // 9 is the length of boundary=. In the body the delimiter is two dashes before the boundary,
    // so boundary=XYZ gives --XYZ.
    const std::string delimiter = "--" + type.substr(marker + 9);
    const std::string& body = request.body;
    std::size_t position = body.find(delimiter);
    while (position != std::string::npos)
    {
        position += delimiter.size();
        // Two dashes right after a delimiter mark the closing one, the only normal return.
        if (body.compare(position, 2, "--") == 0)
            return parts;
        // Skips the CRLF after the delimiter to reach the part's head.
        const std::size_t headStart = position + 2;
        const std::size_t headEnd = body.find("\r\n\r\n", headStart);
        const std::size_t next = body.find("\r\n" + delimiter, headEnd);
        if (headEnd == std::string::npos || next == std::string::npos)
            break;
        const std::string head = body.substr(headStart, headEnd - headStart);
        Part part;
        bool found = false;
        part.name = quoted(head, "name", found);
        part.filename = quoted(head, "filename", part.isFile);
        // Content runs from after the blank line to the CRLF before the next delimiter, so a CRLF
        // or dashes inside the content stay in it.
        part.content = body.substr(headEnd + 4, next - headEnd - 4);
        parts.push_back(part);
        // Moves onto the next delimiter, past its leading CRLF.
        position = next + 2;
    }
    // Reached only when a head end or a following delimiter is missing.
    ADD_FAILURE() << "multipart body without its closing delimiter";
    return parts;
}

class FormsTest : public testpeer::LoggedPeerFixture
{
protected:
    OpenHTTPInterface http;
};
}
