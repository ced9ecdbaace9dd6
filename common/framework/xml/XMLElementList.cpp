/*
 * Destruction deletes every cursor still held, and null entries are skipped.
 */
#include "common/framework/xml/XMLElementList.h"

XMLElementList::~XMLElementList()
{
    for (AbstractXmlElement* element : *this)
        delete element;
}
