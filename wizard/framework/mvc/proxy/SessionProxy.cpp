/*
 * Runs the wizard's two network requests on the worker thread, over one HTTP client. A login takes
 * four steps in order. It posts the credentials to the central login service, which answers with a
 * code and the server's base URL. It then posts that code to the server and fetches the user
 * record. Only for an administrator does it also fetch the backup state. Setting backup puts the
 * new setting to the same base URL. Every failure is logged and then turned into a failure
 * notification.
 */
#include "wizard/framework/mvc/proxy/SessionProxy.h"

#include "common/QuenlorException.h"
#include "common/framework/logger/Logger.h"
#include "wizard/URLBuilder.h"
#include "wizard/XMLParser.h"
#include "wizard/framework/mvc/DTO/StashwellDTO.h"
#include "wizard/framework/mvc/DTO/UserCredentialsDTO.h"
#include "wizard/framework/mvc/DTO/XmlAttribute.h"

const std::string SessionProxy::name = "SessionProxy";

namespace
{
void logQuenlorException(const QuenlorException& e)
{
    Logger* logger = Logger::getLogger();
    logger->log("exception caught. something bad happened, exiting:\n", true);
    logger->log(e.what(), true);
    logger->log("\n", true);
}

void logOtherError()
{
    Logger::getLogger()->log("something bad happened, exiting\n", true);
}
}

SessionProxy::SessionProxy() : SessionProxy(HTTPInterface::DefaultLowSpeedTime)
{
}

// Every answer is capped at MaxAnswerBytes. The low-speed limit comes from the caller, or else
// from the client default.
SessionProxy::SessionProxy(long lowSpeedTimeSeconds) : m_http(lowSpeedTimeSeconds, MaxAnswerBytes)
{
}

std::string SessionProxy::getName()
{
    return name;
}

void SessionProxy::onRegister()
{
}

void SessionProxy::GetAuthentication(const UserCredentialsDTO& userCredentials)
{
    try
    {
        URLBuilder urlBuilder(&m_http);
        // The cookies of earlier answers, kept by m_http, are the only tie
        // between the requests; the program adds none of its own.
        const std::string noCookie;

        std::string xmlResponse = m_http.HTTPPost(urlBuilder.buildCSLoginURL(), userCredentials.generateXML(), noCookie);
        XMLParser parser;
        std::string auth;
        // The parser writes the base URL straight into m_cpeURL. A failure in a later step
        // therefore reports it, and SetStashwell uses it afterwards.
        parser.parseGetCSAuthentication(xmlResponse, auth, m_cpeURL);

        xmlResponse = m_http.HTTPPost(urlBuilder.buildCPELoginURL(m_cpeURL),
                                      "<session code=\"" + EscapeXmlAttribute(auth) + "\"/>", noCookie);
        std::string userURI;
        parser.parseGetCPEAuthentication(xmlResponse, userURI);

        xmlResponse = m_http.HTTPGet(urlBuilder.buildFetchUserURL(m_cpeURL, userURI), noCookie);
        bool isAdmin = false;
        parser.parseFetchUserURL(xmlResponse, isAdmin);

        // A non-administrator's result keeps the default stashwellEnabled and still counts as a
        // success; WizardMediator then turns it away.
        StashwellDTO result;
        result.userIsAdmin = isAdmin;
        if (isAdmin)
        {
            xmlResponse = m_http.HTTPGet(urlBuilder.buildFetchStashwellURL(m_cpeURL), noCookie);
            parser.parseFetchStashwellURL(xmlResponse, result.stashwellEnabled);
        }
        sendNotification("AuthenticationSuccess", result.clone(), nullptr);
    }
    catch (const QuenlorException& e)
    {
        logQuenlorException(e);
        // param2 points into m_cpeURL and stays valid only until the next login changes it. It is
        // empty when the central login never named a server.
        sendNotification("AuthenticationFailure", e.clone(), m_cpeURL.c_str());
    }
    catch (...)
    {
        logOtherError();
        // Errors of other kinds carry no details, so both parameters are null.
        sendNotification("AuthenticationFailure", nullptr, nullptr);
    }
}

void SessionProxy::SetStashwell(const StashwellDTO& stashwell)
{
    try
    {
        URLBuilder urlBuilder(&m_http);
        // Uses the base URL from the last login, and passes an empty cookie string as the login
        // does.
        const std::string xmlResponse =
            m_http.HTTPPut(urlBuilder.buildFetchStashwellURL(m_cpeURL), stashwell.generateXML(), std::string());
        XMLParser parser;
        bool isEnabled = false;
        // The state the server reports becomes the result. WizardMediator treats false as not
        // enabled, even though the put itself succeeded.
        parser.parseFetchStashwellURL(xmlResponse, isEnabled);

        StashwellDTO result;
        result.stashwellEnabled = isEnabled;
        sendNotification("StashwellSuccess", result.clone(), nullptr);
    }
    catch (const QuenlorException& e)
    {
        logQuenlorException(e);
        // A backup failure carries no URL.
        sendNotification("StashwellFailure", e.clone(), nullptr);
    }
    catch (...)
    {
        logOtherError();
        sendNotification("StashwellFailure", nullptr, nullptr);
    }
}
