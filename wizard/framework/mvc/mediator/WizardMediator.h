#pragma once

#include "common/framework/MVC/mediator/Mediator.h"

#include <string>

class ConfigurationPage;
class FinishPage;
class LoginPage;
class NestrelProxy;
class StashwellDTO;
class WelcomePage;
class wxString;
class wxWizard;

// The mediator of the user-interface facade: builds and runs the wizard,
// and answers the worker's four results: ends the busy cursor, enables the
// wizard, moves it on or shows the failure, and clears the request flag.
// User-interface thread only.
class WizardMediator : public Mediator
{
public:
    static const std::string Name;

    WizardMediator();
    ~WizardMediator() override;

    void initialize(const std::string& key) noexcept override;
    const std::string& getName() const override;
    // "AuthenticationSuccess", "AuthenticationFailure", "StashwellSuccess",
    // "StashwellFailure", in this order.
    StringVector listNotificationInterests() const override;
    // Takes ownership of each result's param1 and deletes it.
    void handleNotification(INotification* notification) override;

    // Builds the wizard and its pages, runs it modally from the welcome page
    // and destroys it; returns when the wizard has closed.
    void ShowMainUI();

protected:
    wxWizard* CreateWizard();
    void CreatePages(wxWizard* wizard);
    NestrelProxy* GetNestrelProxy();
    void handleAuthenticationSuccess(const StashwellDTO* dto);
    void handleStashwellSuccess(const StashwellDTO* dto);
    // Both failures are handled in handleNotification; these are never called.
    void handleAuthenticationFailure(const StashwellDTO* dto);
    void handleStashwellFailure(const StashwellDTO* dto);

    wxWizard* m_wizard;
    WelcomePage* m_welcomePage;
    LoginPage* m_loginPage;
    ConfigurationPage* m_configurationPage;
    FinishPage* m_finishPage;

private:
    // Enables the wizard and clears the request flag.
    void endRequest();
    void showMessage(const wxString& message);
};
