#include "common/framework/xml/XmlGetLastError.h"

XmlGetLastError::XmlGetLastError()
    // Newer releases answer a pointer to const; the record is the thread's own.
    : xmlError(const_cast<xmlErrorPtr>(xmlGetLastError()))
{
}

XmlGetLastError::~XmlGetLastError()
{
    if (xmlError != nullptr)
        xmlResetError(xmlError);
}

int XmlGetLastError::getError() const
{
    return xmlError != nullptr ? xmlError->code : 0;
}

const char* XmlGetLastError::getDescription() const
{
    return xmlError != nullptr && xmlError->message != nullptr ? xmlError->message : "";
}
