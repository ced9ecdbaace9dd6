/*
 * Joins fixed path pieces to the service domain or to a server's base URL to make the session's
 * request URLs.
 */
#include "wizard/URLBuilder.h"

#include "common/kpUtility.h"

char URLBuilder::servicesURL[256] = {};
std::string URLBuilder::applicationContext;
const std::string URLBuilder::getSession = "sessions/nestrel";
const std::string URLBuilder::urlPrefix = "https://www.";

URLBuilder::URLBuilder(HTTPInterface* pInterface) : m_pInterface(pInterface)
{
    // An empty first byte means no domain has been read yet; the length passed is one less than
    // the buffer's size.
    if (servicesURL[0] == '\0')
    {
        kpUtility::GetPrivateProfileString("Domain", "Domain", kDefaultServiceDomain, servicesURL,
                                           sizeof servicesURL - 1);
        applicationContext = "/rest/1.0/";
    }
}

std::string URLBuilder::buildCSLoginURL() const
{
    return urlPrefix + servicesURL + applicationContext + getSession;
}

std::string URLBuilder::buildCPELoginURL(std::string cpeUrl) const
{
    // No slash is trimmed: a cpeUrl ending in '/' gives "…//api/2.0/rest/sessions".
    return cpeUrl + "/api/2.0/rest" + "/sessions";
}

std::string URLBuilder::buildFetchUserURL(std::string cpeUrl, std::string userURL) const
{
    return cpeUrl + userURL;
}

std::string URLBuilder::buildFetchStashwellURL(std::string cpeUrl) const
{
    return cpeUrl + "/api/2.0/rest/stashwell";
}
