#pragma once

// Deleters for the libxml2 handles that live in one scope, for
// std::unique_ptr. Fields whose type is fixed stay raw pointers and are
// freed by their owner.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>

#include <memory>

struct XmlDocFree
{
    void operator()(xmlDoc* doc) const noexcept { xmlFreeDoc(doc); }
};

struct XmlParserCtxtFree
{
    void operator()(xmlParserCtxt* ctxt) const noexcept { xmlFreeParserCtxt(ctxt); }
};

struct XmlXPathContextFree
{
    void operator()(xmlXPathContext* ctxt) const noexcept { xmlXPathFreeContext(ctxt); }
};

struct XmlXPathObjectFree
{
    void operator()(xmlXPathObject* obj) const noexcept { xmlXPathFreeObject(obj); }
};

struct XmlSchemaValidCtxtFree
{
    void operator()(xmlSchemaValidCtxt* ctxt) const noexcept { xmlSchemaFreeValidCtxt(ctxt); }
};

using UniqueXmlDoc = std::unique_ptr<xmlDoc, XmlDocFree>;
using UniqueXmlParserCtxt = std::unique_ptr<xmlParserCtxt, XmlParserCtxtFree>;
using UniqueXPathContext = std::unique_ptr<xmlXPathContext, XmlXPathContextFree>;
using UniqueXPathObject = std::unique_ptr<xmlXPathObject, XmlXPathObjectFree>;
using UniqueSchemaValidCtxt = std::unique_ptr<xmlSchemaValidCtxt, XmlSchemaValidCtxtFree>;
