/*
 * Copies the login request and writes it as one "session" element whose three attributes are each
 * escaped.
 */
#include "wizard/framework/mvc/DTO/UserCredentialsDTO.h"

#include "wizard/framework/mvc/DTO/XmlAttribute.h"

UserCredentialsDTO* UserCredentialsDTO::clone() const
{
    return new UserCredentialsDTO(*this);
}

std::string UserCredentialsDTO::generateXML() const
{
    return "<session nestrel=\"" + EscapeXmlAttribute(nestrelName) + "\" username=\"" +
           EscapeXmlAttribute(username) + "\" password=\"" + EscapeXmlAttribute(password) + "\"/>";
}
