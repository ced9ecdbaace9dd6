#pragma once

// A listener thread takes its last steps after its end signal; a process
// that exits during them crashes inside the toolkit. Tests and benchmarks
// wait for every listener thread to be gone before they exit.

#include "locator/kpLocatorThread.h"

#include <dirent.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace locatortest
{
inline int listenerThreads()
{
    struct CloseDir
    {
        void operator()(DIR* dir) const noexcept { ::closedir(dir); }
    };
    std::unique_ptr<DIR, CloseDir> tasks(::opendir("/proc/self/task"));
    int count = 0;
    while (tasks)
    {
        const dirent* entry = ::readdir(tasks.get());
        if (entry == nullptr)
            break;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        if (std::getline(comm, name) && name == kpLocatorThread::kThreadName)
            ++count;
    }
    return count;
}

// Answers whether they were all gone within the limit.
inline bool waitForListenerThreadsToEnd(std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (listenerThreads() > 0)
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
}
