#pragma once

// The error of the file and registry code: a source, a cause number and an
// owned copy of the message (null when none was given).
class kpException
{
public:
    enum errSource
    {
        errWindowsLastError = 0,
        errFile = 1,
        errMemory = 2,
        errPlugin = 3,
        errHost = 4,
        errInternet = 5,
        errSSL = 6,
        errCA = 7,
        errInternal = 8
    };

    kpException(errSource source, int cause, const char* szMessage);
    kpException(const kpException& other);
    kpException& operator=(const kpException& other);
    virtual ~kpException();

    errSource m_source;
    int m_cause;
    char* m_szMessage;
};
