// The real alert: a GTK message dialog on the test's own X server, whose
// button is pressed through GTK while the dialog runs modally.
#include "common/kpMessageBox.h"
#include "common/linux/SystemAlert.h"

#include <gtest/gtest.h>

#include <wx/defs.h>
#include <wx/timer.h>

#include <gtk/gtk.h>

#include <ostream>
#include <string>

namespace
{
// Returns the first visible message dialog among GTK's toplevel windows, or null. The list belongs
// to the caller and is freed here; its windows are not referenced, so nothing else is released.
GtkDialog* visibleMessageDialog()
{
    GtkDialog* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr && found == nullptr; item = item->next)
    {
        GtkWidget* window = GTK_WIDGET(item->data);
        if (GTK_IS_MESSAGE_DIALOG(window) && gtk_widget_get_visible(window))
            found = GTK_DIALOG(window);
    }
    g_list_free(windows);
    return found;
}

// What the dialog showed, read just before its button was pressed.
struct Seen
{
    bool dialog = false;
    std::string title;
    std::string text;
    GtkMessageType type = GTK_MESSAGE_OTHER;
    std::string yes, no, cancel; // "-" where there is no such button
    bool ok = false;
    bool defaultButton = false; // the default role's button is the window's default
    // Set once a button was clicked or the window closed, so the test can tell a press from a
    // timeout.
    bool pressed = false;
};

// Returns the label of the button tied to a response, "-" when there is no such button, or empty
// when the button has no label text.
std::string label(GtkDialog* dialog, int response)
{
    GtkWidget* button = gtk_dialog_get_widget_for_response(dialog, response);
    if (button == nullptr || !GTK_IS_BUTTON(button))
        return "-";
    const char* text = gtk_button_get_label(GTK_BUTTON(button));
    return text != nullptr ? text : "";
}

// Waits for the dialog, reads it, then clicks the button of one response
// (GTK_RESPONSE_DELETE_EVENT closes the window instead).
class Presser : public wxTimer
{
public:
    // response is the button to press; defaultResponse is the response whose button must be the
    // window's default widget.
    Presser(int response, int defaultResponse, Seen& seen)
        : m_response(response), m_defaultResponse(defaultResponse), m_seen(seen)
    {
    }

    // Runs on each timer tick inside kpMessageBox's modal loop. It keeps polling until a dialog is
    // visible and gives up after 500 ticks, about ten seconds at the 20 ms period the test sets.
    // It then stops itself before reading, so it acts on a dialog only once.
    void Notify() override
    {
        GtkDialog* dialog = visibleMessageDialog();
        if (dialog == nullptr)
        {
            if (++m_tries > 500)
                Stop();
            return;
        }
        Stop();
        m_seen.dialog = true;
        const char* title = gtk_window_get_title(GTK_WINDOW(dialog));
        m_seen.title = title != nullptr ? title : "";
        gchar* text = nullptr;
        // g_object_get copies the text property into a newly allocated string, freed just below,
        // and writes message-type directly into the Seen field.
        g_object_get(dialog, "text", &text, "message-type", &m_seen.type, nullptr);
        m_seen.text = text != nullptr ? text : "";
        g_free(text);
        m_seen.yes = label(dialog, GTK_RESPONSE_YES);
        m_seen.no = label(dialog, GTK_RESPONSE_NO);
        m_seen.cancel = label(dialog, GTK_RESPONSE_CANCEL);
        // For OK only presence is recorded, since the table does not compare its label.
        m_seen.ok = gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_OK) != nullptr;
        GtkWidget* defaultButton = gtk_dialog_get_widget_for_response(dialog, m_defaultResponse);
        m_seen.defaultButton =
            defaultButton != nullptr && gtk_window_get_default_widget(GTK_WINDOW(dialog)) == defaultButton;

        if (m_response == GTK_RESPONSE_DELETE_EVENT)
        {
            // Closing the window instead of clicking makes the dialog answer
            // GTK_RESPONSE_DELETE_EVENT, which the ClosedWithoutAButton row expects as wxCANCEL.
            gtk_window_close(GTK_WINDOW(dialog));
            m_seen.pressed = true;
            return;
        }
        // With no button for that response, pressed stays false so the test fails, while the
        // forced response below still ends the modal loop.
        GtkWidget* button = gtk_dialog_get_widget_for_response(dialog, m_response);
        if (button != nullptr && GTK_IS_BUTTON(button))
        {
            gtk_button_clicked(GTK_BUTTON(button));
            m_seen.pressed = true;
        }
        else
        {
            gtk_dialog_response(dialog, GTK_RESPONSE_DELETE_EVENT); // end it all the same
        }
    }

private:
    int m_response;
    int m_defaultResponse;
    Seen& m_seen;
    int m_tries = 0;
};

struct PressCase
{
    const char* name;
    long style;
    int press;
    int answer;
    GtkMessageType type;
    const char* yes;
    const char* no;
    const char* cancel;
    bool ok;
    int defaultResponse;
};

void PrintTo(const PressCase& row, std::ostream* out)
{
    *out << row.name;
}

class RealAlert : public ::testing::TestWithParam<PressCase>
{
};
}

TEST_P(RealAlert, ShowsTheAlertAndAnswersThePressedButton)
{
    const PressCase& row = GetParam();
    SetSystemAlertResponder(nullptr);
    Seen seen;
    Presser presser(row.press, row.defaultResponse, seen);
    // Started before kpMessageBox because that call blocks until the dialog is answered; the ticks
    // arrive from inside its modal loop.
    presser.Start(20);

    const int answer = kpMessageBox("Back up this computer?", "Nestrel", row.style, nullptr, -1, -1);
    // Stopping again does no harm if Notify already stopped the timer, and it makes sure no tick
    // runs after the call.
    presser.Stop();

    ASSERT_TRUE(seen.dialog);
    EXPECT_TRUE(seen.pressed);
    EXPECT_EQ(answer, row.answer);
    EXPECT_EQ(seen.title, "Nestrel");
    EXPECT_EQ(seen.text, "Back up this computer?");
    EXPECT_EQ(seen.type, row.type);
    EXPECT_EQ(seen.yes, row.yes);
    EXPECT_EQ(seen.no, row.no);
    EXPECT_EQ(seen.cancel, row.cancel);
    EXPECT_EQ(seen.ok, row.ok);
    // The button of each row's defaultResponse must be the dialog's default widget.
    EXPECT_TRUE(seen.defaultButton);
}

// The toolkit's buttons carry the roles: default on Yes (or OK), alternate
// on No (or Cancel), other on Cancel; with wxNO_DEFAULT the Yes button is
// titled "No".
INSTANTIATE_TEST_SUITE_P(
    Buttons, RealAlert,
    ::testing::Values(
        PressCase{"Ok", wxOK, GTK_RESPONSE_OK, wxOK, GTK_MESSAGE_INFO, "-", "-", "-", true, GTK_RESPONSE_OK},
        PressCase{"QuestionAnsweredNo", wxYES | wxNO | wxICON_QUESTION, GTK_RESPONSE_NO, wxNO, GTK_MESSAGE_WARNING,
                  "Yes", "No", "-", false, GTK_RESPONSE_YES},
        PressCase{"NoFirstAnsweredNo", wxYES | wxNO | wxNO_DEFAULT, GTK_RESPONSE_YES, wxNO, GTK_MESSAGE_WARNING,
                  "No", "Yes", "-", false, GTK_RESPONSE_YES},
        PressCase{"YesAloneAnsweredYes", wxYES, GTK_RESPONSE_YES, wxYES, GTK_MESSAGE_WARNING, "Yes", "No", "-",
                  false, GTK_RESPONSE_YES},
        PressCase{"ThreeButtonsCancelled", wxYES | wxNO | wxCANCEL, GTK_RESPONSE_CANCEL, wxCANCEL,
                  GTK_MESSAGE_WARNING, "Yes", "No", "Cancel", false, GTK_RESPONSE_YES},
        PressCase{"OkCancelStop", wxOK | wxCANCEL | wxICON_HAND, GTK_RESPONSE_CANCEL, wxCANCEL, GTK_MESSAGE_ERROR,
                  "-", "-", "Cancel", true, GTK_RESPONSE_OK},
        PressCase{"ClosedWithoutAButton", wxYES | wxNO, GTK_RESPONSE_DELETE_EVENT, wxCANCEL, GTK_MESSAGE_WARNING,
                  "Yes", "No", "-", false, GTK_RESPONSE_YES}),
    [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });
