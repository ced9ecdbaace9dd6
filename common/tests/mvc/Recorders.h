/*
 * Each recorder appends a line to a shared Journal when it is notified, executed, registered or
 * destroyed, so a test can check the whole sequence of events with one ElementsAre. The optional
 * std::function hooks run right after the entry is written, so a test can act from inside an
 * event, such as sending a notification during registration. TestFacade makes the base class's
 * maps public and answers getKey with its constructor key.
 */
#pragma once

// Participants that write what happens to them into a shared journal.

#include "common/framework/MVC/command/Command.h"
#include "common/framework/MVC/facade/Facade.h"
#include "common/framework/MVC/mediator/Mediator.h"
#include "common/framework/MVC/notification/INotification.h"
#include "common/framework/MVC/proxy/Proxy.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

struct Journal
{
    std::vector<std::string> entries;
    void add(const std::string& entry) { entries.push_back(entry); }
};

class TestFacade : public Facade
{
public:
    explicit TestFacade(const std::string& key) : Facade(key), m_key(key) {}
    using Facade::commandMap;
    using Facade::mediatorMap;
    using Facade::observerMap;
    using Facade::proxyMap;

protected:
    const std::string& getKey() const override { return m_key; }

private:
    std::string m_key;
};

class RecordingMediator : public Mediator
{
public:
    // The label only changes the journal text and not the registered name; an empty label falls
    // back to the name.
    RecordingMediator(Journal& journal, std::string name, StringVector interests, std::string label = "")
        : m_journal(journal), m_name(std::move(name)), m_interests(std::move(interests)),
          m_label(label.empty() ? m_name : label)
    {
    }
    // The delete entry shows when, and in which order, the recorder is destroyed.
    ~RecordingMediator() override { m_journal.add("delete " + m_label); }

    const std::string& getName() const override { return m_name; }
    StringVector listNotificationInterests() const override { return m_interests; }
    void handleNotification(INotification* notification) override
    {
        // The entry is written before the hook runs, so anything the hook causes appears after it
        // in the journal.
        m_journal.add(m_label + " got " + notification->getName());
        if (onNotification)
            onNotification(notification);
    }

    std::function<void(INotification*)> onNotification;

private:
    // Held by reference, so the journal must outlive every recorder: each destructor still writes
    // to it.
    Journal& m_journal;
    std::string m_name;
    StringVector m_interests;
    std::string m_label;
};

class RecordingCommand : public Command
{
public:
    RecordingCommand(Journal& journal, std::string label) : m_journal(journal), m_label(std::move(label)) {}
    ~RecordingCommand() override { m_journal.add("delete " + m_label); }

    void execute(INotification* notification) override
    {
        m_journal.add(m_label + " ran " + notification->getName());
        if (onExecute)
            onExecute(notification);
    }

    std::function<void(INotification*)> onExecute;

private:
    Journal& m_journal;
    std::string m_label;
};

class RecordingProxy : public Proxy
{
public:
    RecordingProxy(Journal& journal, std::string name) : m_journal(journal), m_name(std::move(name)) {}
    ~RecordingProxy() override { m_journal.add("delete " + m_name); }

    std::string getName() override { return m_name; }
    void onRegister() override
    {
        m_journal.add(m_name + " registered");
        if (onRegistered)
            onRegistered();
    }

    std::function<void()> onRegistered;

private:
    Journal& m_journal;
    std::string m_name;
};
