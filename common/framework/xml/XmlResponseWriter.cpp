/*
 * Creates libxml2 documents and turns them into text. createRootElement builds a version 1.0
 * document with one root node and returns a ConcreteXmlElement cursor. The cursor holds the raw
 * document and node pointers and shares ownership of the document. generateXML takes such a cursor
 * back and serializes its whole document.
 */
#include "common/framework/xml/XmlResponseWriter.h"

#include "common/framework/xml/ConcreteXmlElement.h"
#include "common/framework/xml/XmlHandles.h"
#include "common/framework/xml/XmlString.h"

#include <memory>
#include <new>

XmlResponseWriter::XmlResponseWriter() : xmlDocument(nullptr), currentNode(nullptr)
{
}

XmlResponseWriter::~XmlResponseWriter() = default;

AbstractXmlElement* XmlResponseWriter::createRootElement(const std::string& name)
{
    UniqueXmlDoc document(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    if (!document)
        throw std::bad_alloc();
    xmlNode* root = xmlNewDocNode(document.get(), nullptr, reinterpret_cast<const xmlChar*>(name.c_str()), nullptr);
    if (root == nullptr)
        throw std::bad_alloc();
    xmlDocSetRootElement(document.get(), root);

    auto element = std::make_unique<ConcreteXmlElement>();
    element->xmlDocument = document.get();
    element->currentNode = root;
    // Shared by the cursors: nothing else could ever free it.
    element->m_sharedDocument = std::shared_ptr<xmlDoc>(std::move(document));
    return element.release();
}

std::string XmlResponseWriter::generateXML(AbstractXmlElement* element)
{
    // A null element, or one of another AbstractXmlElement type, fails the cast and gives an empty
    // string.
    const auto* cursor = dynamic_cast<const ConcreteXmlElement*>(element);
    if (cursor == nullptr || cursor->xmlDocument == nullptr)
        return std::string();
    XmlString text;
    int size = 0;
    xmlDocDumpMemory(cursor->xmlDocument, &text, &size);
    // The text is copied into the returned string here, before the destructor of text frees the
    // buffer libxml2 allocated.
    const char* chars = text;
    return chars != nullptr ? std::string(chars) : std::string();
}
