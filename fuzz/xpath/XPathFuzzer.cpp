// Parses any bytes as a document and runs a fixed set of XPath queries on
// it, from the root and from a node that gotoNode reaches, reading each
// cursor handed out: every query must end in an answer or a
// QuenlorException, never a crash, a leak or a cursor on freed memory.

#include "common/QuenlorException.h"
#include "common/framework/xml/XMLElementList.h"
#include "common/framework/xml/XmlParser.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>

namespace
{
// Namespace and attribute nodes, the document node, text, numbers and a
// syntax error among them.
const char* const kExpressions[] = {
    "*", "//*", "//text()", "/*/*[1]", "//@*", "..", "namespace::*", "//namespace::*", "//*[@auth]",
    "count(//*)", "string(.)", "b[", "//comment()", "//processing-instruction()", "/", "id('x')",
    "*[last()]", "descendant-or-self::node()[position() < 4]", "ancestor::*", "following::node()[1]",
    "@*/..", "self::node() | namespace::* | @*"};

class Parser : public XmlParser
{
public:
    using XmlParser::XmlParser;
};

void readAll(XMLElementList& list)
{
    for (AbstractXmlElement* element : list)
    {
        if (element == nullptr || !element->isValid())
            __builtin_trap();
        const std::string name = element->getName();
        if (!name.empty() && !element->isNamed(name.c_str()))
            __builtin_trap();
        element->getValue(true);
        element->getProperty("auth");
        std::unique_ptr<AbstractXmlElement> child(element->getChild());
        if (child->isValid())
            child->getName();
    }
}

void query(Parser& parser, const char* expression)
{
    try
    {
        XMLElementList list;
        parser.getNodeList(expression, list);
        readAll(list);
    }
    catch (const QuenlorException&)
    {
    }
    try
    {
        const std::string text = parser.getNodeText(expression, true);
        if (text != parser.getOptionalNodeText(expression, "", true))
            __builtin_trap();
    }
    catch (const QuenlorException&)
    {
    }
    try
    {
        std::unique_ptr<AbstractXmlElement> node(parser.getNode(expression));
        if (node != nullptr)
            node->getValue(false);
    }
    catch (const QuenlorException&)
    {
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Parser parser;
    try
    {
        parser.startParsing(std::string(reinterpret_cast<const char*>(data), size), false);
    }
    catch (const QuenlorException&)
    {
        return 0;
    }
    for (const char* expression : kExpressions)
        query(parser, expression);
    // Once more from a node that gotoNode reaches, chosen by the input.
    const char* from = kExpressions[size % std::size(kExpressions)];
    try
    {
        parser.gotoNode(from);
    }
    catch (const QuenlorException&)
    {
        return 0;
    }
    for (const char* expression : kExpressions)
        query(parser, expression);
    const std::unique_ptr<AbstractXmlElement> root(parser.getRootElement());
    parser.gotoNode(root.get());
    query(parser, "*");
    return 0;
}
