#pragma once

#include <libxml/xmlerror.h>

// A view of libxml2's last error of the calling thread, taken when the object
// is made. Destroying it clears that error.
class XmlGetLastError
{
public:
    XmlGetLastError();
    virtual ~XmlGetLastError();

    XmlGetLastError(const XmlGetLastError&) = delete;
    XmlGetLastError& operator=(const XmlGetLastError&) = delete;

    // The library's error number; 0 when it held no error.
    int getError() const;
    // The message as the library wrote it (with its final line feed); the
    // empty text when it held none. Valid while this object lives.
    const char* getDescription() const;

protected:
    xmlErrorPtr xmlError;
};
