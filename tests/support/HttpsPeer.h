#pragma once

// The scripted HTTPS peer of https_peer.py, for C++ tests run under
// tests/support/with-testca: it starts the peer on 127.0.0.1, hands it the
// answers as JSON and reads back every request it received.
//
//   HttpsPeer peer;
//   peer.setScript(R"({"answers": [{"status": 200, "body": "hi"}]})");
//   client.HTTPGet(peer.url("/x"), "");
//   auto requests = peer.requests();
//
// Every name that ends in ".localhost" reaches 127.0.0.1 without a resolver.

#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifndef KP_TEST_SUPPORT_DIR
#error "KP_TEST_SUPPORT_DIR must name tests/support"
#endif

namespace testpeer
{
// One request as the peer received it.
struct RecordedRequest
{
    std::string method;
    std::string target;
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers; // in order, duplicates kept
    std::string body;

    // How many header lines carry this name (case-insensitive).
    std::size_t count(const std::string& name) const
    {
        std::size_t n = 0;
        for (const auto& header : headers)
            n += sameName(header.first, name) ? 1 : 0;
        return n;
    }
    // The first value of the name, or "" when there is none.
    std::string header(const std::string& name) const
    {
        for (const auto& header : headers)
            if (sameName(header.first, name))
                return header.second;
        return "";
    }

private:
    static bool sameName(const std::string& a, const std::string& b)
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    }
};

// Quotes a text for a JSON string.
inline std::string jsonString(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text)
    {
        if (c == '"' || c == '\\')
        {
            out += '\\';
            out += static_cast<char>(c);
        }
        else if (c < 0x20)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        }
        else
        {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Any bytes as hex, for "body_hex".
inline std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes)
    {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// A peer script of tests/support run as a child process with a control
// folder of its own: started on construction (its "ready" file read back),
// ended with the object or with the test process. Both https_peer.py and
// nestrel_sim.py record each request in the folder the same way.
class PeerProcess
{
public:
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // Every request received so far, in order.
    std::vector<RecordedRequest> requests() const
    {
        std::vector<RecordedRequest> all;
        for (int n = 1;; ++n)
        {
            char name[16];
            std::snprintf(name, sizeof name, "/%04d", n);
            const std::string stem = m_control + "/requests" + name;
            if (!std::filesystem::exists(stem + ".head"))
                return all;
            all.push_back(parse(readFile(stem + ".head"), readFile(stem + ".body")));
        }
    }

    // One line per TLS connection: "ok" or "failed <reason>".
    std::string connections() const { return readFile(m_control + "/connections.log"); }

    const std::string& control() const { return m_control; }

    // Writes a control file whole (a temporary name renamed into place), so
    // that the peer never reads half of it.
    void writeControlFile(const std::string& name, const std::string& text) const
    {
        const std::string temporary = m_control + "/" + name + ".tmp";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << text;
        }
        std::filesystem::rename(temporary, m_control + "/" + name);
    }

protected:
    // script: a file of tests/support; arguments follow "--control DIR".
    PeerProcess(const std::string& script, const std::vector<std::string>& arguments)
    {
        if (std::getenv("KP_TEST_CA_DIR") == nullptr)
            throw std::runtime_error("PeerProcess: run the test under tests/support/with-testca");
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/https-peer.XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("PeerProcess: no temporary folder");
        m_control = pattern;

        std::vector<std::string> args{pythonCommand(), std::string(KP_TEST_SUPPORT_DIR) + "/" + script,
                                      "--control", m_control};
        args.insert(args.end(), arguments.begin(), arguments.end());
        try
        {
            start(args);
            waitUntilReady();
        }
        catch (...)
        {
            stop();
            throw;
        }
    }

    ~PeerProcess() { stop(); }

    // The "ready" file's value for key, a number.
    int readyNumber(const std::string& key) const
    {
        const std::size_t at = m_ready.find("\"" + key + "\"");
        if (at == std::string::npos)
            throw std::runtime_error("PeerProcess: no " + key + " in " + m_ready);
        return std::atoi(m_ready.c_str() + m_ready.find(':', at) + 1);
    }

    static std::string readFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    void stop() noexcept
    {
        if (m_pid > 0)
        {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
        std::error_code ignored;
        std::filesystem::remove_all(m_control, ignored);
    }

    static std::string pythonCommand()
    {
        // Debian's own interpreter: a version manager's shim in PATH can
        // take seconds to start.
        const char* python = std::getenv("KP_PYTHON");
        if (python != nullptr)
            return python;
        return ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    }

    static RecordedRequest parse(const std::string& head, std::string body)
    {
        RecordedRequest request;
        request.body = std::move(body);
        std::size_t start = 0;
        bool first = true;
        while (start < head.size())
        {
            std::size_t end = head.find("\r\n", start);
            if (end == std::string::npos)
                end = head.size();
            const std::string line = head.substr(start, end - start);
            start = end + 2;
            if (first)
            {
                first = false;
                const std::size_t a = line.find(' ');
                const std::size_t b = line.rfind(' ');
                request.method = line.substr(0, a);
                request.target = a == b ? line.substr(a + 1) : line.substr(a + 1, b - a - 1);
                request.version = a == b ? "" : line.substr(b + 1);
                continue;
            }
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            std::size_t value = colon + 1;
            while (value < line.size() && line[value] == ' ')
                ++value;
            request.headers.emplace_back(line.substr(0, colon), line.substr(value));
        }
        return request;
    }

    void start(const std::vector<std::string>& args)
    {
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        const pid_t parent = ::getpid();
        m_pid = ::fork();
        if (m_pid < 0)
            throw std::runtime_error("PeerProcess: fork failed");
        if (m_pid == 0)
        {
            // The peer ends with the test, even when the test crashes.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                ::_exit(1);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
    }

    void waitUntilReady()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline)
        {
            const std::string ready = readFile(m_control + "/ready");
            if (ready.find(':') != std::string::npos)
            {
                m_ready = ready;
                return;
            }
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
            {
                m_pid = -1;
                throw std::runtime_error("PeerProcess: the peer stopped before it was ready");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        throw std::runtime_error("PeerProcess: the peer did not start");
    }

    std::string m_control;
    std::string m_ready;
    pid_t m_pid = -1;
};

class HttpsPeer : public PeerProcess
{
public:
    // certificate: "trusted" (signed by the test CA for the names),
    // "unknown-ca" (signed by a CA that nobody trusts) or "wrong-host"
    // (signed by the test CA for "other.localhost" only).
    explicit HttpsPeer(const std::string& certificate = "trusted",
                       std::vector<std::string> names = {"www.example.localhost", "localhost"})
        : PeerProcess("https_peer.py", arguments(certificate, names)), m_port(readyNumber("port"))
    {
    }

    int port() const { return m_port; }

    std::string url(const std::string& path, const std::string& host = "www.example.localhost") const
    {
        return "https://" + host + ":" + std::to_string(m_port) + path;
    }

    // The answers, as script.json of https_peer.py describes them.
    void setScript(const std::string& json) const { writeControlFile("script.json", json); }

private:
    static std::vector<std::string> arguments(const std::string& certificate, const std::vector<std::string>& names)
    {
        std::vector<std::string> args{"--certificate", certificate};
        for (const std::string& name : names)
        {
            args.push_back("--name");
            args.push_back(name);
        }
        return args;
    }

    int m_port;
};
}
