#pragma once

// A sink of bytes; failures are raised as kpException.
class CAbstractOutputStream
{
public:
    virtual ~CAbstractOutputStream() = default;

    virtual void Write(unsigned char* data, int len) = 0;
    virtual void Flush() = 0;
    virtual void Close() = 0;
};
