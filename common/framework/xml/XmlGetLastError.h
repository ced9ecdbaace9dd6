#pragma once

#include <libxml/xmlerror.h>

#include <string>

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
    // Where in the document the error lies, counted from 1; 0 when the
    // library gave no place (no error, or an error outside a document).
    int getLine() const;
    int getColumn() const;
    // "XML error <number> at line <line>, column <column>" and a line feed
    // ("XML error <number>" when there is no place); the empty text when the
    // library held no error. Never the library's own message: that quotes
    // the document (the bytes of a bad sequence, an entity's name), and the
    // documents are answers that hold secrets. Valid while this object lives.
    const char* getDescription() const;

protected:
    xmlErrorPtr xmlError;

private:
    std::string m_description;
};
