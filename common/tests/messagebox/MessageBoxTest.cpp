/*
 * Checks how kpMessageBox turns wx style flags into a SystemAlert and maps the button index that
 * comes back to a wx answer, without showing any dialog. SetSystemAlertResponder installs a
 * callback that records each alert and returns the index the test chose. Each row gives the
 * expected alert level, the labels of the default, alternate and other buttons, and the wx answer
 * for indices 0 to 3. A responder answer of -1, for an alert that could not be shown, must give
 * wxCANCEL.
 */
#include "common/kpMessageBox.h"
#include "common/linux/SystemAlert.h"

#include <gtest/gtest.h>

#include <wx/defs.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{
// One style: the alert it shows and the answer of each button index
// (0 default, 1 alternate, 2 other, 3 closed); 0 where there is no button.
struct StyleCase
{
    const char* name;
    long style;
    int level;
    const char* defaultButton;
    const char* alternateButton;
    const char* otherButton;
    int answers[4];
};

void PrintTo(const StyleCase& row, std::ostream* out)
{
    *out << row.name;
}

class MessageBoxStyle : public ::testing::TestWithParam<StyleCase>
{
protected:
    // The responder lambda captures this, so it is removed before the fixture dies; otherwise a
    // later test showing the real alert would call into a destroyed fixture.
    ~MessageBoxStyle() override { SetSystemAlertResponder(nullptr); }

    // Shows the box, the alert answering with index; answers kpMessageBox's answer.
    int answerWith(int index)
    {
        SetSystemAlertResponder([this, index](const SystemAlert& alert) {
            alerts.push_back(alert);
            return index;
        });
        // Parent is null and the position -1, -1; only the style differs between rows.
        return kpMessageBox("The text", "The caption", GetParam().style, nullptr, -1, -1);
    }

    std::vector<SystemAlert> alerts;
};
}

TEST_P(MessageBoxStyle, ShowsTheButtonsAndMapsEachAnswer)
{
    const StyleCase& row = GetParam();
    for (int index = 0; index < 4; ++index)
    {
        // An answer of 0 marks an index with no button in that style, so that index is skipped;
        // every row expects wxCANCEL for index 3, closing the alert.
        if (row.answers[index] == 0)
            continue;
        SCOPED_TRACE("button index " + std::to_string(index));
        alerts.clear();
        EXPECT_EQ(answerWith(index), row.answers[index]);
        // Exactly one alert must be shown for each kpMessageBox call.
        ASSERT_EQ(alerts.size(), 1u);
        const SystemAlert& alert = alerts[0];
        EXPECT_EQ(alert.level, row.level);
        EXPECT_EQ(alert.title, "The caption");
        EXPECT_EQ(alert.text, "The text");
        EXPECT_EQ(alert.defaultButton, row.defaultButton);
        EXPECT_EQ(alert.alternateButton, row.alternateButton);
        EXPECT_EQ(alert.otherButton, row.otherButton);
    }
}

TEST_P(MessageBoxStyle, AlertThatCannotBeShownAnswersCancel)
{
    EXPECT_EQ(answerWith(-1), wxCANCEL);
}

// Any wxYES or wxNO gives a Yes and No pair, even beside wxOK. wxNO_DEFAULT swaps which of the two
// is the default only when wxNO is set. When several icon flags are set, the row names show which
// one decides the level.
INSTANTIATE_TEST_SUITE_P(
    Styles, MessageBoxStyle,
    ::testing::Values(
        StyleCase{"OkAlone", wxOK, SystemAlert::Note, "", "", "", {wxOK, 0, 0, wxCANCEL}},
        StyleCase{"Question", wxYES | wxNO | wxICON_QUESTION, SystemAlert::Caution, "Yes", "No", "",
                  {wxYES, wxNO, 0, wxCANCEL}},
        StyleCase{"YesNoGetsTheQuestionIcon", wxYES | wxNO, SystemAlert::Caution, "Yes", "No", "",
                  {wxYES, wxNO, 0, wxCANCEL}},
        StyleCase{"NoDefault", wxYES | wxNO | wxNO_DEFAULT, SystemAlert::Caution, "No", "Yes", "",
                  {wxNO, wxYES, 0, wxCANCEL}},
        StyleCase{"YesNoCancel", wxYES | wxNO | wxCANCEL, SystemAlert::Caution, "Yes", "No", "Cancel",
                  {wxYES, wxNO, wxCANCEL, wxCANCEL}},
        StyleCase{"YesAloneShowsBoth", wxYES, SystemAlert::Caution, "Yes", "No", "", {wxYES, wxNO, 0, wxCANCEL}},
        // No wxYES, so the icon added is the information one.
        StyleCase{"NoAloneShowsBoth", wxNO, SystemAlert::Note, "Yes", "No", "", {wxYES, wxNO, 0, wxCANCEL}},
        StyleCase{"OkCancel", wxOK | wxCANCEL, SystemAlert::Note, "", "Cancel", "", {wxOK, wxCANCEL, 0, wxCANCEL}},
        StyleCase{"ExclamationBeforeHand", wxOK | wxICON_EXCLAMATION | wxICON_HAND, SystemAlert::Note, "", "", "",
                  {wxOK, 0, 0, wxCANCEL}},
        StyleCase{"Hand", wxOK | wxICON_HAND, SystemAlert::Stop, "", "", "", {wxOK, 0, 0, wxCANCEL}},
        StyleCase{"HandBeforeInformation", wxOK | wxICON_HAND | wxICON_INFORMATION, SystemAlert::Stop, "", "",
                  "", {wxOK, 0, 0, wxCANCEL}},
        StyleCase{"QuestionOnOk", wxOK | wxICON_QUESTION, SystemAlert::Caution, "", "", "",
                  {wxOK, 0, 0, wxCANCEL}},
        StyleCase{"NoDefaultWithoutNoIsIgnored", wxOK | wxNO_DEFAULT, SystemAlert::Note, "", "", "",
                  {wxOK, 0, 0, wxCANCEL}},
        StyleCase{"YesWithOkIsYesNo", wxOK | wxYES | wxICON_QUESTION, SystemAlert::Caution, "Yes", "No", "",
                  {wxYES, wxNO, 0, wxCANCEL}}),
    [](const ::testing::TestParamInfo<StyleCase>& info) { return std::string(info.param.name); });
