#include "common/framework/xml/XmlGetLastError.h"

XmlGetLastError::XmlGetLastError()
    // Newer releases answer a pointer to const; the record is the thread's own.
    : xmlError(const_cast<xmlErrorPtr>(xmlGetLastError()))
{
    if (xmlError == nullptr)
        return;
    m_description = "XML error " + std::to_string(xmlError->code);
    if (getLine() > 0)
        m_description += " at line " + std::to_string(getLine()) + ", column " + std::to_string(getColumn());
    // As the library ends its messages.
    m_description += '\n';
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

int XmlGetLastError::getLine() const
{
    return xmlError != nullptr && xmlError->line > 0 ? xmlError->line : 0;
}

int XmlGetLastError::getColumn() const
{
    // The library keeps the column of a parser error in int2.
    return getLine() > 0 && xmlError->int2 > 0 ? xmlError->int2 : 0;
}

const char* XmlGetLastError::getDescription() const
{
    return m_description.c_str();
}
