#include "common/framework/logger/Logger.h"

#include "common/kpUtility.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

const std::string Logger::LoggerOutputFilename = "Log.txt";
const int Logger::LogfileSizeThreshold = 1000000;
int Logger::LoggingLevel = 0;

// Defined after the statics it reads, so that they are ready before it is built.
Logger Logger::logger(Logger::LoggerOutputFilename);

namespace
{
// Size of the file itself; 0 when it is missing or cannot be examined.
long fileSize(const std::string& name)
{
    struct stat info;
    if (::lstat(name.c_str(), &info) != 0)
        return 0;
    return static_cast<long>(info.st_size);
}
}

Logger* Logger::getLogger()
{
    return &logger;
}

Logger::Logger(std::string a_logFilename)
{
    LoggingLevel = static_cast<int>(kpUtility::GetPrivateProfileInt("Debug", "LoggingLevel", 0));
    currentLogFilename = a_logFilename;
    const long size = fileSize(currentLogFilename);
    if (LoggingLevel < 1)
        return;
    openLogFile(size >= LogfileSizeThreshold);
}

Logger::Logger(const Logger& other) : currentLogFilename(other.currentLogFilename)
{
}

Logger::~Logger()
{
    if (LoggingLevel >= 1)
        m_logFile.reset();
}

void Logger::openLogFile(bool truncate)
{
    // The log holds user names, addresses and answers: owner-only, and never
    // through a link planted in its place. In a shared folder another user
    // may have put a "Log.txt" there first: that file is not ours to write
    // or to empty, so it is checked before anything is changed.
    m_logFile.reset();
    const int flags = O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    const int fd = ::open(currentLogFilename.c_str(), flags, 0600);
    if (fd < 0)
        return;
    struct stat info;
    const bool ours = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
                      info.st_nlink == 1;
    std::FILE* file = ours && (!truncate || ::ftruncate(fd, 0) == 0) ? ::fdopen(fd, "a") : nullptr;
    if (file == nullptr)
    {
        ::close(fd);
        return;
    }
    m_logFile.reset(file);
}

void Logger::resetLogger()
{
    if (fileSize(currentLogFilename) > LogfileSizeThreshold)
        openLogFile(true);
}

void Logger::log(std::string a_outputText, bool clearLogIfNeeded) noexcept
{
    if (LoggingLevel <= 0)
        return;
    try
    {
        if (clearLogIfNeeded)
            resetLogger();
        if (!m_logFile)
            return;

        const std::time_t now = std::time(nullptr);
        std::tm local{};
        char stamp[64] = {};
        if (::localtime_r(&now, &local) == nullptr || ::asctime_r(&local, stamp) == nullptr)
            return;
        const std::size_t length = std::strlen(stamp);
        if (length > 0 && stamp[length - 1] == '\n')
            stamp[length - 1] = '\0';

        std::FILE* file = m_logFile.get();
        std::fputs(stamp, file);
        std::fputc(' ', file);
        std::fwrite(a_outputText.data(), 1, a_outputText.size(), file);
        std::fputc('\n', file);
        std::fflush(file);
    }
    catch (...)
    {
    }
}

void Log(char* a, char* b)
{
    std::string text(a != nullptr ? a : "");
    text += (b != nullptr ? b : "");
    Logger::getLogger()->log(text, true);
}
