/*
 * Implements a cursor over a libxml2 node and its following siblings. next walks the sibling
 * chain, while getChild and createChild make new cursors one level down. Those new cursors copy
 * the document pointer and take a share in m_sharedDocument. Reads and writes go straight through
 * libxml2 tree calls, and the strings libxml2 allocates are held in XmlString and copied out, with
 * null becoming the empty string. next and each reading or writing method call CheckValid first,
 * so using a cursor that stands on no node throws. Entity reference nodes count as having neither
 * content nor children.
 */
#include "common/framework/xml/ConcreteXmlElement.h"

#include "common/QuenlorException.h"
#include "common/framework/xml/XmlString.h"

#include <libxml/entities.h>

#include <cstring>
#include <new>

namespace
{
const xmlChar* toXml(const std::string& text)
{
    // The pointer is valid only while text lives unchanged, so callers pass it straight into one
    // libxml2 call.
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

std::string toString(const XmlString& text)
{
    const char* chars = text;
    return chars != nullptr ? std::string(chars) : std::string();
}

// The C locale's white space, whatever the process's locale: bytes of UTF-8
// sequences never count.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
}

ConcreteXmlElement::ConcreteXmlElement() : xmlDocument(nullptr), currentNode(nullptr)
{
}

bool ConcreteXmlElement::hasNext() const
{
    return currentNode != nullptr;
}

void ConcreteXmlElement::next()
{
    CheckValid();
    // Stepping past the last sibling leaves currentNode null, so hasNext then answers false and
    // the next use throws.
    currentNode = currentNode->next;
}

bool ConcreteXmlElement::equals(Iterator* pIterator) const
{
    const auto* other = dynamic_cast<const ConcreteXmlElement*>(pIterator);
    // Two cursors on no node compare equal, and a cursor of another class never does.
    return other != nullptr && other->currentNode == currentNode;
}

std::string ConcreteXmlElement::getName() const
{
    CheckValid();
    return currentNode->name != nullptr ? reinterpret_cast<const char*>(currentNode->name) : "";
}

std::string ConcreteXmlElement::getValue(bool bCollapseWhitespace) const
{
    CheckValid();
    // An entity reference's children are the shared declaration, not content.
    if (currentNode->type == XML_ENTITY_REF_NODE)
        return std::string();
    // The node's child list is joined into one string, and the 1 makes entity references appear as
    // their replacement text.
    const XmlString text(xmlNodeListGetString(xmlDocument, currentNode->children, 1));
    std::string value = toString(text);
    if (!bCollapseWhitespace)
        return value;
    // Only the ends are trimmed: "  ab c\n" gives begin 2 and end 6, hence "ab c". An all-blank
    // text gives the empty string.
    std::size_t begin = 0;
    while (begin < value.size() && isBlank(value[begin]))
        ++begin;
    std::size_t end = value.size();
    while (end > begin && isBlank(value[end - 1]))
        --end;
    return value.substr(begin, end - begin);
}

std::string ConcreteXmlElement::getProperty(const std::string& property) const
{
    CheckValid();
    // xmlGetProp answers null for a missing attribute, which becomes the empty string.
    const XmlString value(xmlGetProp(currentNode, toXml(property)));
    return toString(value);
}

AbstractXmlElement* ConcreteXmlElement::getChild()
{
    CheckValid();
    auto* child = new ConcreteXmlElement;
    child->xmlDocument = xmlDocument;
    // The child's share keeps a writer's document alive even after this cursor is gone.
    child->m_sharedDocument = m_sharedDocument;
    // A node without children yields a cursor on no node.
    child->currentNode = currentNode->type == XML_ENTITY_REF_NODE ? nullptr : currentNode->children;
    return child;
}

bool ConcreteXmlElement::isNamed(const char* szName) const
{
    if (currentNode == nullptr || currentNode->name == nullptr || szName == nullptr)
        return false;
    return std::strcmp(reinterpret_cast<const char*>(currentNode->name), szName) == 0;
}

AbstractXmlElement* ConcreteXmlElement::createChild(const std::string& name)
{
    CheckValid();
    // Only elements take children; xmlNewChild answers null for the others.
    auto* child = new ConcreteXmlElement;
    child->xmlDocument = xmlDocument;
    child->m_sharedDocument = m_sharedDocument;
    // When this is null, the returned cursor stands on no node and its calls throw.
    child->currentNode = xmlNewChild(currentNode, nullptr, toXml(name), nullptr);
    return child;
}

void ConcreteXmlElement::setValue(const std::string& value, bool bEncodeEntities)
{
    CheckValid();
    // xmlNodeSetContent would free an entity reference's declaration, which
    // the document still holds.
    if (currentNode->type == XML_ENTITY_REF_NODE)
        return;
    if (!bEncodeEntities)
    {
        xmlNodeSetContent(currentNode, toXml(value));
        return;
    }
    // xmlNodeSetContent reads entity references in its text, so escaping first stores & and <
    // literally.
    const XmlString escaped(xmlEncodeEntitiesReentrant(xmlDocument, toXml(value)));
    const xmlChar* content = escaped;
    if (content == nullptr)
        throw std::bad_alloc();
    xmlNodeSetContent(currentNode, content);
}

void ConcreteXmlElement::setProperty(const std::string& property, const std::string& value)
{
    CheckValid();
    // Other node types take no attributes and are left unchanged.
    if (currentNode->type == XML_ELEMENT_NODE)
        xmlSetProp(currentNode, toXml(property), toXml(value));
}

bool ConcreteXmlElement::isValid() const
{
    return currentNode != nullptr;
}

void ConcreteXmlElement::CheckValid() const
{
    if (!isValid())
        throw QuenlorException(QuenlorException::ResponseElementMissing, "");
}
