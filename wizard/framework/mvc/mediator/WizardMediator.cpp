/*
 * Builds the wizard on the user-interface thread and turns the worker's four results into the
 * wizard's next step. ShowMainUI creates the wizard and its four chained pages, then blocks in
 * RunWizard. While the wizard runs, each result arrives through handleNotification. It ends the
 * page's busy cursor and takes and frees the result's param1. It then moves the wizard to the
 * configuration or finish page, or shows a message built from the failure's exception. Every
 * result path ends by enabling the wizard and clearing NestrelProxy's request flag, so the next
 * request can start.
 */
#include "wizard/framework/mvc/mediator/WizardMediator.h"

#include "common/QuenlorException.h"
#include "common/framework/HTTP/HTTPInterface.h"
#include "common/framework/MVC/facade/Facade.h"
#include "common/framework/MVC/notification/INotification.h"
#include "common/kpMessageBox.h"
#include "common/kpStringLoader.h"
#include "common/kpUtility.h"
#include "common/linux/PackageResources.h"
#include "wizard/ConfigurationPage.h"
#include "wizard/FinishPage.h"
#include "wizard/LoginPage.h"
#include "wizard/StashwellWizard.h"
#include "wizard/WelcomePage.h"
#include "wizard/framework/mvc/DTO/StashwellDTO.h"
#include "wizard/framework/mvc/facade/ApplicationFacade.h"
#include "wizard/framework/mvc/proxy/NestrelProxy.h"

#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <string>

const std::string WizardMediator::Name = "WizardMediator";

namespace
{
// The bitmap type of the package-resource PNG handler.
const int type = 66;

// Reads the "Domain" key of the given profile section, with kDefaultServiceDomain passed as the
// default. At most 255 characters are read, so the zero-filled last byte keeps the buffer
// terminated.
std::string domainOf(const char* section)
{
    char domain[256] = {};
    kpUtility::GetPrivateProfileString(section, "Domain", kDefaultServiceDomain, domain, 255);
    return domain;
}

// A login failure's param2 is either the proxy's base-URL text or null. Null becomes the empty
// string, so callers can simply test the first character.
const char* urlText(const void* param2)
{
    return param2 != nullptr ? static_cast<const char*>(param2) : "";
}

// The native code plus 500, the number of the failure's string-table key;
// wide enough that a peer's code near the largest int cannot overflow.
long long failureCode(const QuenlorException& error)
{
    // For example, a native code of 4 gives 504, which loginFailureText reports as a server that
    // could not be reached.
    return static_cast<long long>(error.GetNativeError()) + 500;
}

wxString textOfCode(long long code)
{
    // Looks the code up by its decimal text, so code 512 loads the entry keyed "512".
    return kpStringLoader::LoadString(std::to_string(code).c_str());
}

// An answer the XML library could not read, or one too large to be read at
// all. The XML library's error numbers share their range with libcurl's
// result codes, so the number alone would name a transfer failure that never
// happened; and an answer refused for its size is no fault of this computer.
bool isUnreadableAnswer(const QuenlorException& error)
{
    return error.GetError() == QuenlorException::XMLParserError ||
           error.GetError() == QuenlorException::XMLSchemaError || HTTPInterface::IsAnswerTooLarge(error);
}

// Before the login service has named a server's address, a connection
// failure was the service's own.
wxString serviceNotReached()
{
    return kpStringLoader::FormatString("IDS_ERR_CS_NOT_REACHED", domainOf("Domain").c_str());
}

// Four codes get a message of their own that names a server or domain. Every other code loads the
// string-table entry of its own number.
wxString loginFailureText(const QuenlorException& error, const char* url)
{
    if (isUnreadableAnswer(error))
        return kpStringLoader::FormatString("IDS_CANNOT_READ_ANSWER", error.GetNativeError());
    const long long code = failureCode(error);
    switch (code)
    {
    case 503:
        // Codes 503 and 505 name the domain of the "Default" profile section, not the server URL.
        return kpStringLoader::FormatString("IDS_CANNOT_PARSE_XML", domainOf("Default").c_str());
    case 504:
        // An empty URL means the central login never named a server, so the failure is reported as
        // the login service's. Otherwise the message names the chosen server's URL.
        return *url == '\0' ? serviceNotReached() : kpStringLoader::FormatString("IDS_ERR_CPE_NOT_REACHED", url);
    case 505:
        return kpStringLoader::FormatString("IDS_INVALID_PARAMETER", domainOf("Default").c_str());
    case 507:
        return *url == '\0' ? serviceNotReached() : kpStringLoader::FormatString("IDS_COM_ERROR", url);
    default:
        return textOfCode(code);
    }
}

// Backup failures carry no URL. So only unreadable answers get their own text; every other code
// loads its numbered entry.
wxString backupFailureText(const QuenlorException& error)
{
    if (isUnreadableAnswer(error))
        return kpStringLoader::FormatString("IDS_CANNOT_READ_CPE_ANSWER", error.GetNativeError());
    return textOfCode(failureCode(error));
}
}

// The wizard and all pages stay null until ShowMainUI builds them.
WizardMediator::WizardMediator()
    : m_wizard(nullptr), m_welcomePage(nullptr), m_loginPage(nullptr), m_configurationPage(nullptr),
      m_finishPage(nullptr)
{
}

WizardMediator::~WizardMediator() = default;

void WizardMediator::initialize(const std::string& key) noexcept
{
    Mediator::initialize(key);
}

const std::string& WizardMediator::getName() const
{
    return Name;
}

StringVector WizardMediator::listNotificationInterests() const
{
    return {"AuthenticationSuccess", "AuthenticationFailure", "StashwellSuccess", "StashwellFailure"};
}

// RunWizard returns only when the wizard closes, and the worker's results are handled by the event
// loop it runs. Destroy then schedules the wizard's deletion, together with its child pages.
void WizardMediator::ShowMainUI()
{
    m_wizard = CreateWizard();
    CreatePages(m_wizard);
    m_wizard->RunWizard(m_welcomePage);
    m_wizard->Destroy();
}

wxWizard* WizardMediator::CreateWizard()
{
    // The wizard has no parent window and takes the default id. Its title comes from the string
    // table and its side image from the package resources.
    return new StashwellWizard(nullptr, -1, kpStringLoader::LoadString("IDS_APP_TITLE"),
                               LoadBitmapOfType("wizard.png", static_cast<wxBitmapType>(type)), wxDefaultPosition,
                               wxDEFAULT_DIALOG_STYLE);
}

// The welcome text is a child of the welcome page and is named "welcomeText", so it can be found
// by name. FinishPage receives the configuration page at construction.
void WizardMediator::CreatePages(wxWizard* wizard)
{
    m_welcomePage = new WelcomePage(wizard);
    auto* welcome = new wxStaticText(m_welcomePage, -1, kpStringLoader::LoadString("IDS_WELCOME_TEXT"),
                                     wxPoint(5, 5), wxDefaultSize, 0);
    welcome->SetName("welcomeText");
    m_loginPage = new LoginPage(wizard);
    m_configurationPage = new ConfigurationPage(wizard);
    m_finishPage = new FinishPage(wizard, m_configurationPage);

    // Chain links the welcome, login and configuration pages in both directions. The finish page
    // is only set as the configuration page's next page.
    wxWizardPageSimple::Chain(m_welcomePage, m_loginPage);
    wxWizardPageSimple::Chain(m_loginPage, m_configurationPage);
    m_configurationPage->SetNext(m_finishPage);

    // Adding the first page to the page-area sizer lets the wizard size that area to fit the pages
    // reachable from it.
    wizard->GetPageAreaSizer()->Add(m_welcomePage, 0, 0, 0);
}

// Returns null when the user-interface facade is missing or holds no NestrelProxy. Every caller
// checks for null before using the result.
NestrelProxy* WizardMediator::GetNestrelProxy()
{
    IFacade* facade = Facade::getInstance(ApplicationFacade::key);
    if (facade == nullptr)
        return nullptr;
    return dynamic_cast<NestrelProxy*>(facade->retrieveProxy(NestrelProxy::name));
}

void WizardMediator::endRequest()
{
    if (m_wizard != nullptr)
        m_wizard->Enable(true);
    if (NestrelProxy* proxy = GetNestrelProxy())
        proxy->BackgroundTaskRunning(false);
}

void WizardMediator::showMessage(const wxString& message)
{
    kpMessageBox(message, wxMessageBoxCaptionStr, wxOK, nullptr, -1, -1);
}

void WizardMediator::handleNotification(INotification* notification)
{
    // The page that started the request began one level of busy cursor.
    if (wxIsBusy())
        wxEndBusyCursor();

    // Each result carries its data in param1, and this method deletes that data after the branch
    // handles it.
    const std::string name = notification->getName();
    if (name == "AuthenticationSuccess")
    {
        // A success result owns a StashwellDTO in param1. It is deleted after the handler returns,
        // whichever path the handler took.
        const auto* dto = static_cast<const StashwellDTO*>(notification->getParam1());
        handleAuthenticationSuccess(dto);
        delete dto;
    }
    else if (name == "AuthenticationFailure")
    {
        // param1 is a cloned QuenlorException, or null for an error of another kind. When it is
        // null, only the generic message is shown.
        const auto* error = static_cast<const QuenlorException*>(notification->getParam1());
        endRequest();
        wxString message = kpStringLoader::LoadString("IDS_UNEXPECTED_ERROR_OCCURED");
        if (error != nullptr)
            message = loginFailureText(*error, urlText(notification->getParam2()));
        // A failure text that loads empty falls back to the generic message.
        showMessage(message.empty() ? kpStringLoader::LoadString("IDS_UNEXPECTED_ERROR_OCCURED") : message);
        delete error;
    }
    else if (name == "StashwellSuccess")
    {
        const auto* dto = static_cast<const StashwellDTO*>(notification->getParam1());
        handleStashwellSuccess(dto);
        delete dto;
    }
    else if (name == "StashwellFailure")
    {
        const auto* error = static_cast<const QuenlorException*>(notification->getParam1());
        endRequest();
        wxString message = kpStringLoader::LoadString("IDS_UNEXPECTED_ERROR_OCCURED");
        // The backup path chooses its text from the exception alone; no URL is involved.
        if (error != nullptr)
            message = backupFailureText(*error);
        showMessage(message);
        delete error;
    }
}

// Enables the wizard before deciding, so even a refusal leaves it usable.
void WizardMediator::handleAuthenticationSuccess(const StashwellDTO* dto)
{
    if (m_wizard != nullptr)
        m_wizard->Enable(true);
    // A null DTO or a non-administrator ends the request without a page change. The user stays on
    // the current page and has to log in again as an administrator.
    if (dto == nullptr || !dto->userIsAdmin)
    {
        if (NestrelProxy* proxy = GetNestrelProxy())
            proxy->BackgroundTaskRunning(false);
        showMessage(kpStringLoader::LoadString("IDS_ADMIN_USER_REQUIRED"));
        return;
    }

    // Credentials are saved only after a successful administrator login.
    m_loginPage->SaveCredentials();
    // Tells the finish page whether backup is already on. When it is, the configuration page is
    // skipped.
    m_finishPage->m_bStashwellEnabled = dto->stashwellEnabled;
    // The page being left lets this change pass only while the flag is set.
    m_wizard->ShowPage(dto->stashwellEnabled ? static_cast<wxWizardPage*>(m_finishPage)
                                             : static_cast<wxWizardPage*>(m_configurationPage),
                       true);
    // The request flag is cleared only after the page change.
    if (NestrelProxy* proxy = GetNestrelProxy())
        proxy->BackgroundTaskRunning(false);
}

void WizardMediator::handleStashwellSuccess(const StashwellDTO* dto)
{
    if (dto == nullptr || !dto->stashwellEnabled)
    {
        // The server kept its backup service off: the user's setting did not
        // take, so the page stays for another try.
        endRequest();
        showMessage(kpStringLoader::LoadString("IDS_BACKUP_NOT_ENABLED"));
        return;
    }
    // On success the wizard is enabled and moved on to the finish page before the request flag is
    // cleared.
    if (m_wizard != nullptr)
        m_wizard->Enable(true);
    m_wizard->ShowPage(m_finishPage, true);
    if (NestrelProxy* proxy = GetNestrelProxy())
        proxy->BackgroundTaskRunning(false);
}

void WizardMediator::handleAuthenticationFailure(const StashwellDTO*)
{
}

void WizardMediator::handleStashwellFailure(const StashwellDTO*)
{
}
