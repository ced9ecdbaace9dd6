#pragma once

#include <string>

class HTTPInterface;

// Makes the URLs of the session's requests. The first builder of the process
// reads the service domain ("Domain" of section "Domain" in settings.ini,
// without scheme or "www."); a later one reads it again only while the
// domain read so far is empty. Texts are joined as they stand: nothing is
// added or taken away at a join. Worker thread only.
class URLBuilder
{
public:
    explicit URLBuilder(HTTPInterface* pInterface);

    // "https://www." + domain + "/rest/1.0/" + "sessions/nestrel".
    std::string buildCSLoginURL() const;
    // cpeUrl + "/api/2.0/rest/sessions".
    std::string buildCPELoginURL(std::string cpeUrl) const;
    // cpeUrl + userURL.
    std::string buildFetchUserURL(std::string cpeUrl, std::string userURL) const;
    // cpeUrl + "/api/2.0/rest/stashwell".
    std::string buildFetchStashwellURL(std::string cpeUrl) const;

protected:
    HTTPInterface* m_pInterface;

private:
    static char servicesURL[256];
    static std::string applicationContext;
    static const std::string getSession;
    static const std::string urlPrefix;
};
