// HTTPGet of a 10 MB and a 20 MB answer that arrives in 16 KB pieces, with
// the log on and off, beside a plain libcurl transfer into a std::string
// from the same peer. Run through bench/run-http (test CA, peer, log on).

#include "common/framework/HTTP/HTTPInterface.h"
#include "common/framework/logger/Logger.h"

#include "HttpsPeer.h"

#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace
{
const long kMegabyte = 1 << 20;

testpeer::HttpsPeer& peer()
{
    static testpeer::HttpsPeer* instance = [] {
        auto* started = new testpeer::HttpsPeer();
        // Secrets throughout, so that the log's masking has work to do.
        const std::string text = R"(<user name="someone" auth="0123456789abcdef" password='x'/>\n)";
        std::string routes;
        for (int megabytes : {10, 20})
            routes += std::string(routes.empty() ? "" : ", ") + "\"/" + std::to_string(megabytes) +
                      "\": [{\"body_repeat\": {\"text\": " + testpeer::jsonString(text) +
                      ", \"size\": " + std::to_string(megabytes * kMegabyte) + "}, \"piece_size\": 16384}]";
        started->setScript("{\"routes\": {" + routes + "}}");
        // The peer builds each answer at its first request: not part of a run.
        HTTPInterface warmUp;
        for (const char* path : {"/10", "/20"})
            warmUp.HTTPGet(started->url(path), "");
        return started;
    }();
    return *instance;
}

void HTTPGet(benchmark::State& state)
{
    const int savedLevel = Logger::LoggingLevel;
    if (state.range(1) == 0)
        Logger::LoggingLevel = 0;
    else if (Logger::LoggingLevel < 1)
        state.SkipWithError("the log is off: run through bench/run-http");
    const std::string url = peer().url("/" + std::to_string(state.range(0)));
    HTTPInterface http;
    for (auto _ : state)
    {
        const std::string body = http.HTTPGet(url, "");
        if (body.size() != static_cast<size_t>(state.range(0) * kMegabyte))
            state.SkipWithError("short answer");
        benchmark::DoNotOptimize(body.data());
    }
    Logger::LoggingLevel = savedLevel;
    state.SetBytesProcessed(state.iterations() * state.range(0) * kMegabyte);
}

size_t collect(void* data, size_t size, size_t nmemb, void* body)
{
    static_cast<std::string*>(body)->append(static_cast<const char*>(data), size * nmemb);
    return size * nmemb;
}

struct EasyFree
{
    void operator()(CURL* curl) const noexcept { curl_easy_cleanup(curl); }
};

void PlainCurl(benchmark::State& state)
{
    const std::string url = peer().url("/" + std::to_string(state.range(0)));
    std::unique_ptr<CURL, EasyFree> curl(curl_easy_init());
    for (auto _ : state)
    {
        std::string body;
        curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
        if (curl_easy_perform(curl.get()) != CURLE_OK || body.size() != static_cast<size_t>(state.range(0) * kMegabyte))
            state.SkipWithError("transfer failed");
        benchmark::DoNotOptimize(body.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * kMegabyte);
}
}

// Arguments: megabytes, log on (1) or off (0). Interleaved so that a change
// in the machine's load touches both sides of each comparison alike.
BENCHMARK(PlainCurl)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(HTTPGet)
    ->Args({10, 0})
    ->Args({20, 0})
    ->Args({10, 1})
    ->Args({20, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

int main(int argc, char** argv)
{
    curl_global_init(CURL_GLOBAL_ALL);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
