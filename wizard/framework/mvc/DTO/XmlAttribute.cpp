/*
 * Escapes a text one byte at a time for use inside a double-quoted XML attribute.
 */
#include "wizard/framework/mvc/DTO/XmlAttribute.h"

std::string EscapeXmlAttribute(const std::string& value)
{
    std::string escaped;
    // Reserving the input's size covers a text with nothing to escape; each escape grows the
    // result further.
    escaped.reserve(value.size());
    for (const char c : value)
    {
        switch (c)
        {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\t':
            escaped += "&#9;";
            break;
        case '\r':
            escaped += "&#13;";
            break;
        case '\n':
            escaped += "&#10;";
            break;
        // Every other byte, UTF-8 included, is copied unchanged; the apostrophe is not escaped,
        // since the attributes built here are double-quoted.
        default:
            escaped += c;
        }
    }
    return escaped;
}
