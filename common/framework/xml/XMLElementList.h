#pragma once

#include "common/framework/xml/AbstractXmlElement.h"

#include <list>

// A list of cursors that owns them: its destruction deletes every non-null
// entry, in list order. Setting an entry to null takes it out of ownership.
class XMLElementList : public std::list<AbstractXmlElement*>
{
public:
    XMLElementList() = default;
    virtual ~XMLElementList();

    XMLElementList(const XMLElementList&) = delete;
    XMLElementList& operator=(const XMLElementList&) = delete;
};
