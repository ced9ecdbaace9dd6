#pragma once

// Records, in order, each login and backup-setting result that reaches a
// facade: its name and both parameters.
//
//   facade->registerMediator(new ResultRecorder(ResultRecorder::Param1::Owned));
//   recorder->results.front().error(), recorder->names()
//
// A success's param1 is a StashwellDTO and a failure's a QuenlorException,
// and whoever takes the result deletes it. An Owned recorder is that taker:
// the last copy of each result deletes it. A Borrowed one leaves it alone,
// for a test that passes the result on (WizardMediator deletes it) or sends
// one that was never allocated.

#include "wizard/framework/mvc/DTO/StashwellDTO.h"

#include "common/QuenlorException.h"
#include "common/framework/MVC/mediator/Mediator.h"
#include "common/framework/MVC/notification/INotification.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

class ResultRecorder : public Mediator
{
public:
    enum class Param1
    {
        Owned,
        Borrowed,
    };

    struct Result
    {
        std::string name;
        const void* param1 = nullptr;
        const void* param2 = nullptr;
        // Holds param1 when the recorder owns it.
        std::shared_ptr<const void> owned;

        bool success() const { return name == "AuthenticationSuccess" || name == "StashwellSuccess"; }
        const StashwellDTO* state() const { return static_cast<const StashwellDTO*>(param1); }
        const QuenlorException* error() const { return static_cast<const QuenlorException*>(param1); }
        // The base URL a result carries, "(null)" for none.
        std::string base() const { return param2 != nullptr ? static_cast<const char*>(param2) : "(null)"; }
    };

    explicit ResultRecorder(Param1 param1) : m_param1(param1) {}

    const std::string& getName() const override
    {
        static const std::string name = "ResultRecorder";
        return name;
    }
    StringVector listNotificationInterests() const override
    {
        return {"AuthenticationSuccess", "AuthenticationFailure", "StashwellSuccess", "StashwellFailure"};
    }
    void handleNotification(INotification* notification) override
    {
        Result result;
        result.name = notification->getName();
        result.param1 = notification->getParam1();
        result.param2 = notification->getParam2();
        if (m_param1 == Param1::Owned)
        {
            if (result.success())
                result.owned = std::shared_ptr<const StashwellDTO>(result.state());
            else
                result.owned = std::shared_ptr<const QuenlorException>(result.error());
        }
        results.push_back(std::move(result));
    }

    // The names of the results so far.
    std::vector<std::string> names() const
    {
        std::vector<std::string> all;
        for (const Result& result : results)
            all.push_back(result.name);
        return all;
    }

    std::deque<Result> results;

private:
    Param1 m_param1;
};
