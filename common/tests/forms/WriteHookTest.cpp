// The download write hook answers a chunk's length only once all of it is in
// the file: a write that a signal cuts short goes on where it stopped.
#include "common/framework/HTTP/HTTPInterface.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace
{
class HookAccess : public HTTPInterface
{
public:
    using HTTPInterface::TransferPair;
    using HTTPInterface::writeFileFunction;
};

void ignoreSignal(int)
{
}
}

TEST(DownloadWriteHook, WriteCutShortBySignalGoesOnWhereItStopped)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const int capacity = ::fcntl(fds[1], F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    const std::string chunk(static_cast<size_t>(capacity) * 4, 'x');

    // Without SA_RESTART, a write that has moved some bytes returns their count.
    struct sigaction action = {};
    struct sigaction old = {};
    action.sa_handler = ignoreSignal;
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &old), 0);
    const pthread_t writer = ::pthread_self();
    std::string received;
    std::thread reader([&] {
        // A full pipe means the hook's first write is waiting inside the call.
        int queued = 0;
        while (::ioctl(fds[0], FIONREAD, &queued) == 0 && queued < capacity)
            std::this_thread::yield();
        ::pthread_kill(writer, SIGUSR1);
        char buffer[4096];
        ssize_t count = 0;
        while ((count = ::read(fds[0], buffer, sizeof buffer)) > 0)
            received.append(buffer, static_cast<size_t>(count));
    });

    HookAccess http;
    HTTPInterface::TransferProgressData progress{fds[1], nullptr, nullptr, false};
    HookAccess::TransferPair pair(&http, &progress);
    const size_t answered =
        HookAccess::writeFileFunction(const_cast<char*>(chunk.data()), 1, chunk.size(), &pair);
    ::close(fds[1]);
    reader.join();
    ::close(fds[0]);
    ::sigaction(SIGUSR1, &old, nullptr);

    EXPECT_EQ(answered, chunk.size());
    EXPECT_EQ(received.size(), chunk.size());
    EXPECT_TRUE(received == chunk) << "the bytes arrive in order";
}
