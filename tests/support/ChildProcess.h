#pragma once

// Runs a program of the build (or a copy of it) as a child process, for tests
// that must show what the real executable does from its very start.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

namespace testfiles
{
struct ChildResult
{
    int status = -1; // as waitpid reports it
    std::string output; // standard output and standard error together

    bool exited() const { return WIFEXITED(status); }
    int exitCode() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
    bool killedByHangGuard() const { return WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM; }
};

// The environment of the test without the named variables.
inline std::vector<std::string> environmentWithout(const std::vector<std::string>& names)
{
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string assignment = *entry;
        bool dropped = false;
        for (const std::string& name : names)
            dropped = dropped || assignment.compare(0, name.size() + 1, name + "=") == 0;
        if (!dropped)
            result.push_back(assignment);
    }
    return result;
}

// Runs argv[0] with the arguments and environment given, in the folder
// workingDir (an open folder descriptor; -1 keeps the test's own), and waits
// for its end. A child that hangs is ended by SIGALRM after a minute, so
// that a hang fails the test instead of leaving a process behind.
inline ChildResult runChild(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                            int workingDir = -1)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& assignment : env)
        envp.push_back(const_cast<char*>(assignment.c_str()));
    envp.push_back(nullptr);

    ChildResult result;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return result;
    const pid_t pid = ::fork();
    if (pid < 0)
    {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return result;
    }
    if (pid == 0)
    {
        // Only async-signal-safe calls between fork and exec.
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::dup2(pipeFds[1], STDERR_FILENO);
        if (workingDir >= 0 && ::fchdir(workingDir) != 0)
            ::_exit(126);
        sigset_t all;
        ::sigemptyset(&all);
        ::sigprocmask(SIG_SETMASK, &all, nullptr);
        ::signal(SIGALRM, SIG_DFL);
        ::alarm(60);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    char buffer[4096];
    for (;;)
    {
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        result.output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeFds[0]);
    while (::waitpid(pid, &result.status, 0) < 0 && errno == EINTR)
    {
    }
    return result;
}
}
