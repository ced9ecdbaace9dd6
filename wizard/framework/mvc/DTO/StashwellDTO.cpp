/*
 * Copies the backup state and writes it as the one-element body of the backup-setting request.
 */
#include "wizard/framework/mvc/DTO/StashwellDTO.h"

#include "wizard/framework/mvc/DTO/XmlAttribute.h"

StashwellDTO* StashwellDTO::clone() const
{
    return new StashwellDTO(*this);
}

std::string StashwellDTO::generateXML() const
{
    // Only the password is escaped; the flag is the literal true or false.
    return std::string("<stashwell enabled=\"") + (stashwellEnabled ? "true" : "false") + "\" password=\"" +
           EscapeXmlAttribute(password) + "\"/>";
}
