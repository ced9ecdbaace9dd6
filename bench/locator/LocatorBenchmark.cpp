// The listener's cost: CPU time of a search with no traffic, how many
// announcements a second it records under a flood from many sources, and
// the peak memory under a flood of new sources.
// Run it in a private network namespace (bench/run-locator).
#include "bench/locator/RunBenchmarks.h"
#include "locator/CLocateDeviceStep.h"
#include "locator/kpLocatorThread.h"
#include "locator/tests/support/ListenerSearch.h"
#include "locator/tests/support/ListenerThreads.h"
#include "locator/tests/support/LoopbackNetwork.h"

#include <benchmark/benchmark.h>

#include <wx/init.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace locatortest;
using namespace std::chrono_literals;

namespace
{
double processCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A 5-second waiting search with nothing on the network: the listener
// should sleep in poll, not spin.
void BM_IdleSearchCpu(benchmark::State& state)
{
    // The last search's figures: the first pays for loading and first use.
    double cpu = 0;
    double wall = 0;
    for (auto _ : state)
    {
        CLocateDeviceStep step;
        step.SetMaxSeconds(5);
        const double cpuBefore = processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        step.Locate(true, false, nullptr);
        wall = secondsSince(start);
        cpu = processCpuSeconds() - cpuBefore;
    }
    state.counters["search_s"] = wall;
    state.counters["cpu_ms"] = cpu * 1000;
}
BENCHMARK(BM_IdleSearchCpu)->Iterations(2)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// Sends datagrams to 127.0.0.1:1234 in batches, each from a loopback
// source of its own choosing, through one socket (IP_PKTINFO picks the
// source).
class FloodSender
{
public:
    static const size_t kBatch = 64;

    FloodSender() : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)), m_to(ipv4("127.0.0.1", 1234)) {}
    ~FloodSender() { ::close(m_fd); }

    void Add(uint32_t source, const std::string& text)
    {
        const size_t n = m_count++;
        m_data[n] = {const_cast<char*>(text.data()), text.size()};
        std::memset(m_control[n], 0, sizeof m_control[n]);
        msghdr& message = m_messages[n].msg_hdr;
        message = msghdr{};
        message.msg_name = &m_to;
        message.msg_namelen = sizeof m_to;
        message.msg_iov = &m_data[n];
        message.msg_iovlen = 1;
        message.msg_control = m_control[n];
        message.msg_controllen = sizeof m_control[n];
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = IPPROTO_IP;
        header->cmsg_type = IP_PKTINFO;
        header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info{};
        info.ipi_spec_dst.s_addr = htonl(source);
        std::memcpy(CMSG_DATA(header), &info, sizeof info);
    }

    bool Full() const { return m_count == kBatch; }

    // Flush once the listener's queue is no more than about half full, so
    // that nothing is dropped and the rate is the listener's.
    bool FlushHeldBack()
    {
        while (announcementQueue().bytes > 100000)
            std::this_thread::yield();
        return Flush();
    }

    // Returns once the listener has read everything sent.
    static void WaitUntilRead()
    {
        while (announcementQueue().bytes > 0)
            std::this_thread::yield();
    }

    // Sends what was added; answers whether all of it went.
    bool Flush()
    {
        size_t done = 0;
        while (done < m_count)
        {
            const int sent = ::sendmmsg(m_fd, m_messages + done, static_cast<unsigned>(m_count - done), 0);
            if (sent <= 0)
                return false;
            done += static_cast<size_t>(sent);
        }
        m_count = 0;
        return true;
    }

private:
    int m_fd;
    sockaddr_in m_to;
    size_t m_count = 0;
    mmsghdr m_messages[kBatch] = {};
    iovec m_data[kBatch] = {};
    alignas(cmsghdr) char m_control[kBatch][CMSG_SPACE(sizeof(in_pktinfo))] = {};
};

// Runs body(search, sender) once an iteration, each with a search of its
// own whose listener has bound port 1234 and a sender to flood it. Stops
// at an iteration whose body answers false, having skipped the benchmark
// with its reason, and skips it when the listener never binds.
template <typename Body>
void eachListeningSearch(benchmark::State& state, Body body)
{
    for (auto _ : state)
    {
        ListenerSearch search(60);
        if (!waitFor(portBound, 5s))
        {
            state.SkipWithError("the listener never bound port 1234");
            return;
        }
        FloodSender sender;
        if (!body(search, sender))
            return;
    }
}

double threadCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

const int kSources = 1000;
const uint32_t kFirstSource = 0x7F010001u; // 127.1.0.1

std::string floodText(int source, const char* cpu)
{
    return announcement("server-" + std::to_string(source) + ".lan", cpu, "x", "16");
}

// What the floods send: a source's first announcement, and its later ones.
const std::string kFirstText = floodText(0, "first");
const std::string kLaterText = floodText(0, "later");

// Sends `count` datagrams, the i-th from kFirstSource + i % sources with
// `first` while i < sources and `later` after it, in batches held back as
// FlushHeldBack does; skips the benchmark when it cannot send them all.
bool sendFlood(benchmark::State& state, FloodSender& sender, long count, long sources, const std::string& first,
               const std::string& later)
{
    for (long i = 0; i < count; ++i)
    {
        sender.Add(kFirstSource + uint32_t(i % sources), i < sources ? first : later);
        if ((sender.Full() || i == count - 1) && !sender.FlushHeldBack())
        {
            state.SkipWithError("cannot send");
            return false;
        }
    }
    return true;
}

// Whether the search holds every one of kSources once, with its first
// announcement, and the socket dropped nothing between before and after;
// skips the benchmark when not.
bool recordedWhole(benchmark::State& state, ListenerSearch& search, const QueueState& before,
                   const QueueState& after)
{
    const auto servers = search.Servers();
    bool whole = servers.size() == size_t(kSources) && after.drops == before.drops;
    for (const auto& entry : servers)
        whole = whole && std::strcmp(entry.second.cpu, "first") == 0;
    if (!whole)
        state.SkipWithError(("not recorded whole: " + std::to_string(servers.size()) + " records, " +
                             std::to_string(after.drops - before.drops) + " dropped")
                                .c_str());
    return whole;
}

// Every source announces itself once with "first", then again `rounds`
// times with "later". The sender holds back while the listener's queue
// is more than half full, so that nothing is dropped and the rate shown is
// the listener's. The table must hold every source once, with its first
// announcement.
void BM_AnnouncementFlood(benchmark::State& state)
{
    const int rounds = static_cast<int>(state.range(0));
    const long total = long(kSources) * (rounds + 1);
    double rate = 0;
    double capacity = 0;
    double senderShare = 0;
    eachListeningSearch(state, [&](ListenerSearch& search, FloodSender& sender) {
        const QueueState before = announcementQueue();
        const double cpuBefore = processCpuSeconds();
        const double senderCpuBefore = threadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        if (!sendFlood(state, sender, total, kSources, kFirstText, kLaterText))
            return false;
        FloodSender::WaitUntilRead();
        const double elapsed = secondsSince(start);
        const double senderCpu = threadCpuSeconds() - senderCpuBefore;
        const double listenerCpu = (processCpuSeconds() - cpuBefore) - senderCpu;
        senderShare = senderCpu / elapsed;
        const QueueState after = announcementQueue();
        search.Stop();

        rate = double(total) / elapsed;
        capacity = double(total) / listenerCpu;
        if (!recordedWhole(state, search, before, after))
            return false;
        // Whole: every source once, nothing dropped.
        state.counters["records"] = double(kSources);
        state.counters["dropped"] = 0;
        return true;
    });
    // Wall rate of the whole exchange, and what the listener would keep up
    // with on a core of its own: announcements per second of its CPU time.
    state.counters["announcements_per_s"] = rate;
    state.counters["listener_per_cpu_s"] = capacity;
    state.counters["sender_busy"] = senderShare;
    state.SetItemsProcessed(state.iterations() * total);
}
BENCHMARK(BM_AnnouncementFlood)->Arg(0)->Arg(99)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// The listener alone: while it is held at the top of its loop (the test
// holds `mux`), a burst of announcements fills its queue; then it is let go
// and the time until its queue is empty is counted. The sender's work
// stays out of the figure. Same announcements and checks as the flood.
void BM_ListenerDrain(benchmark::State& state)
{
    const int rounds = static_cast<int>(state.range(0));
    const long total = long(kSources) * (rounds + 1);
    const size_t burst = 3 * FloodSender::kBatch;
    double rate = 0;
    double bytesPerDatagram = 0;
    eachListeningSearch(state, [&](ListenerSearch& search, FloodSender& sender) {
        const QueueState before = announcementQueue();
        double draining = 0;
        size_t held = 0;
        search.info.mux.Lock();
        for (int round = 0; round <= rounds; ++round)
        {
            for (int source = 0; source < kSources; ++source)
            {
                sender.Add(kFirstSource + source, round == 0 ? kFirstText : kLaterText);
                ++held;
                const bool last = round == rounds && source == kSources - 1;
                if ((sender.Full() || last) && !sender.Flush())
                {
                    search.info.mux.Unlock();
                    state.SkipWithError("cannot send");
                    return false;
                }
                if (held < burst && !last)
                    continue;
                bytesPerDatagram = double(announcementQueue().bytes) / double(held);
                const auto start = std::chrono::steady_clock::now();
                search.info.mux.Unlock();
                while (announcementQueue().bytes > 0)
                    ;
                draining += secondsSince(start);
                search.info.mux.Lock();
                held = 0;
            }
        }
        search.info.mux.Unlock();
        const QueueState after = announcementQueue();
        search.Stop();

        rate = double(total) / draining;
        return recordedWhole(state, search, before, after);
    });
    state.counters["announcements_per_s"] = rate;
    state.counters["queued_bytes_per_datagram"] = bytesPerDatagram;
}
BENCHMARK(BM_ListenerDrain)->Arg(99)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// Resident memory of this process, in KiB: now, and the peak since the last
// ResetPeak (VmRSS and VmHWM).
long statusKib(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
    {
        if (line.compare(0, std::strlen(field), field) == 0)
            return std::stol(line.substr(std::strlen(field)));
    }
    return -1;
}

bool resetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return bool(clear.flush());
}

// The peak memory of a search under a flood of 100,000 announcements, from
// state.range(0) distinct sources: 1,000 sources is the reference (a table
// that fits any bound), 100,000 is every datagram from a new source, as a
// forged flood sends them. The growth of the peak over the memory before
// the flood counts the table and one copy of it, as the step takes.
void BM_FloodPeakMemory(benchmark::State& state)
{
    const long sources = state.range(0);
    const long total = 100000;
    long growth = 0;
    size_t records = 0;
    eachListeningSearch(state, [&](ListenerSearch& search, FloodSender& sender) {
        if (!resetPeak())
        {
            state.SkipWithError("cannot reset the peak (/proc/self/clear_refs)");
            return false;
        }
        const long before = statusKib("VmRSS:");
        const QueueState queueBefore = announcementQueue();
        if (!sendFlood(state, sender, total, sources, kFirstText, kFirstText))
            return false;
        FloodSender::WaitUntilRead();
        const QueueState queueAfter = announcementQueue();
        search.Stop();
        const auto copy = search.Servers();
        records = copy.size();
        growth = statusKib("VmHWM:") - before;
        if (queueAfter.drops != queueBefore.drops)
        {
            state.SkipWithError("datagrams were dropped");
            return false;
        }
        return true;
    });
    state.counters["records"] = double(records);
    state.counters["peak_growth_kib"] = double(growth);
}
BENCHMARK(BM_FloodPeakMemory)->Arg(1000)->Arg(100000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Reading and recording one datagram, without the socket: the part of the
// listener's work that is ours.
void BM_HandleDatagram(benchmark::State& state)
{
    CServerInfo info;
    const std::string text = floodText(7, "first");
    uint32_t source = kFirstSource;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(kpLocatorThread::HandleDatagram(info, text.c_str(), source));
        source = kFirstSource + (source + 1 - kFirstSource) % kSources;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HandleDatagram);
}

int main(int argc, char** argv)
{
    wxInitializer toolkit;
    if (!toolkit.IsOk())
        return 1;
    if (!runBenchmarks(argc, argv))
        return 1;
    return waitForListenerThreadsToEnd() ? 0 : 1;
}
