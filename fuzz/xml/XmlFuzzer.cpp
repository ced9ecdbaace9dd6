// Parses any bytes as a peer's answer and walks the document with the
// cursors, reading every node, then edits it: every input must end in a
// document or a QuenlorException, never a crash or a leak.

#include "common/QuenlorException.h"
#include "common/framework/xml/XmlParser.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace
{
using Element = std::unique_ptr<AbstractXmlElement>;

// Depth is bounded by the parser's own nesting limit.
void read(AbstractXmlElement& cursor)
{
    while (cursor.isValid())
    {
        const std::string name = cursor.getName();
        if (!name.empty() && !cursor.isNamed(name.c_str()))
            __builtin_trap();
        const std::string trimmed = cursor.getValue(true);
        if (cursor.getValue(false).find(trimmed) == std::string::npos)
            __builtin_trap();
        cursor.getProperty("auth");
        Element child(cursor.getChild());
        Element same(cursor.getChild());
        if (!child->equals(same.get()))
            __builtin_trap();
        read(*child);
        cursor.next();
    }
}

// Children first, so that what an edit adds or drops is never walked.
void edit(AbstractXmlElement& cursor, std::uint8_t choice)
{
    while (cursor.isValid())
    {
        Element child(cursor.getChild());
        edit(*child, choice);
        switch (choice % 4)
        {
        case 0:
            cursor.setProperty("auth", "<&\"'>");
            break;
        case 1:
        {
            // Only an element takes a child.
            Element added(cursor.createChild("added"));
            if (added->isValid())
                added->setValue("a&b", true);
            break;
        }
        case 2:
            cursor.setValue("&amp;x", false);
            break;
        default:
            cursor.setValue("<&>", true);
            break;
        }
        cursor.getValue(true);
        cursor.next();
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    XmlParser parser;
    try
    {
        parser.startParsing(text, size % 2 == 0);
    }
    catch (const QuenlorException&)
    {
        return 0;
    }
    {
        Element root(parser.getRootElement());
        read(*root);
        Element first(parser.getFirstChildElement());
        read(*first);
    }
    Element root(parser.getRootElement());
    edit(*root, size > 0 ? data[size - 1] : 0);
    return 0;
}
