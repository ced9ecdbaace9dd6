#pragma once

#include <cstdio>
#include <memory>
#include <string>

// The process-wide diagnostic log "Log.txt" in the current directory.
// Built before main; on when [Debug] LoggingLevel of settings.ini is 1 or
// more. It writes only a regular file of one name that belongs to the user
// running the program; anything else there leaves logging off. No lock: only
// one thread writes at a time. Callers keep secrets out.
class Logger
{
public:
    static const std::string LoggerOutputFilename;
    static const int LogfileSizeThreshold;
    static int LoggingLevel;

    static Logger* getLogger();

    // One line: asctime's text without its newline, a blank, the message and
    // a newline, flushed at once. Every failure is swallowed.
    void log(std::string a_outputText, bool clearLogIfNeeded) noexcept;

protected:
    // Only the class-static logger exists; nobody else builds or deletes one.
    explicit Logger(std::string a_logFilename);
    Logger(const Logger& other);
    virtual ~Logger();

    // Empties the file once it holds more than LogfileSizeThreshold bytes.
    void resetLogger();

private:
    void openLogFile(bool truncate);

    static Logger logger;

    struct FileClose
    {
        void operator()(std::FILE* file) const noexcept { std::fclose(file); }
    };

    std::unique_ptr<std::FILE, FileClose> m_logFile;
    std::string currentLogFilename;
};

// Writes a followed by b as one message.
void Log(char* a, char* b);
