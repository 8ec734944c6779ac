// What the toolkit itself writes into our windows under -l 2: the buttons of a
// standard row and the status-line help of menu entries with stock ids speak
// German, not GTK's or wxWidgets' English.
#include "libqvxcommon/testing/GuiTest.h"
#include "viewer/frame/core/ViewLanguage.h"
#include "libqvxcommon/gui/OwnButtonLabel.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include <gtk/gtk.h>

using namespace qvx::app;
using namespace qvx::guitest;

namespace {

struct GermanTexts {
    GermanTexts() { EXPECT_TRUE(LoadViewTexts(true)); }
    ~GermanTexts() { EXPECT_TRUE(LoadViewTexts(false)); }
};

} // namespace

TEST(ToolkitTexts, AStandardButtonRowShowsOurGermanWords)
{
    GermanTexts german;
    TestFrame frame("buttons", wxSize(200, 100));
    wxDialog dialog(frame.Get(), wxID_ANY, "Frage");
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(dialog.CreateStdDialogButtonSizer(wxYES | wxNO | wxCANCEL), 0, wxEXPAND | wxALL, 10);
    column->Add(new wxButton(&dialog, wxID_OK, _("OK")), 0, wxALL, 10);
    ShowOwnLabels(&dialog);
    dialog.SetSizerAndFit(column);
    dialog.Show();
    SettleWindows();
    struct Button {
        int id;
        const char* shown; // as GTK holds it
    };
    for (const Button& b : {Button{wxID_YES, "Ja"}, Button{wxID_NO, "Nein"}, Button{wxID_CANCEL, "Abbrechen"},
                            Button{wxID_OK, "OK"}}) {
        wxWindow* button = dialog.FindWindow(b.id);
        ASSERT_NE(button, nullptr) << b.id;
        EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(button->GetHandle())), b.shown) << b.id;
    }
    CaptureScreen("toolkit-texts-german-buttons");
    dialog.Hide();
}

// The views' menu ids from 5000 on are stock ids; an entry without a help text
// of its own gets the toolkit's, through our catalogue.
TEST(ToolkitTexts, TheHelpOfAMenuEntryWithAStockIdIsGerman)
{
    GermanTexts german;
    struct Case {
        int id;
        const char* help;
    };
    const Case cases[] = {
        {wxID_FIND, "Im Dokument suchen"},
        {wxID_EXIT, "Dieses Programm beenden"},
        {wxID_UNDO, "Letzte Aktion r\xC3\xBC" "ckg\xC3\xA4ngig machen"},
        {wxID_ABOUT, "Informationen \xC3\xBC" "ber das Programm zeigen"},
        {wxID_SAVE, "Aktuelles Dokument speichern"},
    };
    wxMenu menu;
    for (const Case& c : cases)
        EXPECT_EQ(menu.Append(c.id, "entry")->GetHelp().utf8_string(), c.help) << c.id;
}

