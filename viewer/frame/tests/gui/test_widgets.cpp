// The framework's smaller windows and drawing pieces: the progress status bar,
// the script selector, the script error dialog, the font page, the settings
// page icons and the origin-shifted drawing context.
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "viewer/frame/gui/FontPage.h"
#include "viewer/frame/gui/LuaErrorDialog.h"
#include "viewer/frame/gui/SettingsPage.h"
#include "viewer/frame/gui/wxProgressStatusBar.h"
#include "viewer/frame/gui/wxScriptSelector.h"
#include "viewer/frame/gui/wxVirtualMemoryDC.h"

#include <gtest/gtest.h>
#include <wx/renderer.h>
#include <wx/sizer.h>

#include <filesystem>
#include <fstream>

using namespace qvx::app;
using namespace qvx::guitest;

TEST(ProgressStatusBar, TwoExtraFieldsThatShowOnlyWhileAJobRuns)
{
    TestFrame frame("status bar", wxSize(500, 120));
    // 6015 is the id that the abort command carries to the frame, as checked further down; the
    // button itself has the separate id kAbortButtonId. The last argument, 100, is the width of
    // the gauge field.
    auto* bar = new wxProgressStatusBar(frame.Get(), 6015, wxSTB_SIZEGRIP | wxProgressStatusBar::kAbortButton, 100);
    frame->SetStatusBar(bar);
    // Callers count only their text fields. The bar adds its own two behind them, so with 3 text
    // fields the button is field 3 and the gauge field 4.
    bar->SetFieldsCount(3);
    EXPECT_EQ(bar->GetFieldsCount(), 5) << "three text fields, the button field and the gauge field";
    bar->ShowProgress(false);
    EXPECT_FALSE(bar->Gauge()->IsShown());
    EXPECT_FALSE(bar->AbortButton()->IsShown());
    EXPECT_EQ(bar->GetStatusWidth(4), 0);
    // A field without width has a rectangle of negative width (its border): the
    // hidden gauge and button get none of it (GTK refuses a size below -1).
    for (const wxWindow* child : {static_cast<wxWindow*>(bar->Gauge()), static_cast<wxWindow*>(bar->AbortButton())})
        EXPECT_GE(child->GetSize().x, 0) << child->GetName();

    bar->ShowProgress(true);
    bar->SetProgress(40);
    bar->SetStatusText("saving", 0);
    frame.Layout();
    EXPECT_TRUE(bar->Gauge()->IsShown());
    EXPECT_TRUE(bar->AbortButton()->IsShown());
    EXPECT_EQ(bar->Gauge()->GetValue(), 40);
    wxRect gaugeField;
    ASSERT_TRUE(bar->GetFieldRect(4, gaugeField));
    EXPECT_EQ(bar->Gauge()->GetRect(), gaugeField);
    CaptureScreen("progress-status-bar");
    // A resize moves the fields, so the rectangle is fetched again once the pending size events
    // have run.
    frame->SetSize(wxSize(700, 120));
    SettleWindows();
    ASSERT_TRUE(bar->GetFieldRect(4, gaugeField));
    EXPECT_TRUE(gaugeField.Contains(bar->Gauge()->GetRect())) << "still inside its field after a resize";

    // Two presses post two aborts to the frame; the flag is taken once.
    CommandRecorder aborts(frame.Get(), wxEVT_MENU);
    for (int i = 0; i < 2; ++i) {
        // The press is built by hand and handed to the button's own handler, so the test needs no
        // mouse and no pointer position.
        wxCommandEvent click(wxEVT_BUTTON, wxProgressStatusBar::kAbortButtonId);
        click.SetEventObject(bar->AbortButton());
        bar->AbortButton()->GetEventHandler()->ProcessEvent(click);
    }
    // The aborts are posted, not sent at once, so they reach the recorder only when the event loop
    // runs.
    ProcessEvents();
    EXPECT_EQ(aborts.Count(), 2u);
    EXPECT_EQ(aborts.Last().id, 6015);
    // Taking the flag clears it. Two presses before the first call still count as one abort, so
    // the second call gives false.
    EXPECT_TRUE(bar->TakeAborted());
    EXPECT_FALSE(bar->TakeAborted());

    // Without the abort style only the gauge shows.
    auto* plain = new wxProgressStatusBar(frame.Get(), wxID_ANY, 0, 80);
    plain->SetFieldsCount(1);
    plain->ShowProgress(true);
    // The button field exists even without the style, but with width 0: with one text field, field
    // 1 is the button's and field 2 the gauge's, 80 wide.
    EXPECT_EQ(plain->GetStatusWidth(1), 0);
    EXPECT_EQ(plain->GetStatusWidth(2), 80);
    EXPECT_FALSE(plain->AbortButton()->IsShown());
}

TEST(ScriptSelector, ListsTheFolderAgainWhenItDropsDownAndKeepsTheSelection)
{
    qvx::testsupport::TempFolder folder;
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before the selector reads the folder. Only names ending in .qvxtml are listed,
    // which leaves two of the three.
    for (const char* name : {"crc.qvxtml", "Modbus.qvxtml", "notes.txt"})
        std::ofstream(folder.File(name)) << "-- script\n";
    TestFrame frame("scripts", wxSize(300, 80));
    auto* selector = new wxScriptSelector(frame.Get(), wxID_ANY, wxString::FromUTF8(folder.Path()));
    frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    frame->GetSizer()->Add(selector, 0, wxEXPAND | wxALL, 8);
    frame.Layout();
    ASSERT_EQ(selector->GetCount(), 2u);
    EXPECT_EQ(selector->GetString(0), "Modbus") << "upper case sorts first";
    EXPECT_EQ(selector->GetStringSelection(), "Modbus") << "the first is selected";
    // Selects "crc" instead of the default first entry, so that a reload which merely selected the
    // first entry again would be noticed.
    selector->SetSelection(1);

    // A script saved while the view runs appears the next time the list drops down.
    std::ofstream(folder.File("b-new.qvxtml")) << "-- script\n";
    selector->Popup();
    EXPECT_TRUE(WaitUntil([&] { return selector->GetCount() == 3; })) << "the drop-down read the folder again";
    selector->Dismiss();
    ProcessEvents();
    // The selection is kept by name, not by index: the list is now Modbus, b-new, crc, so "crc"
    // has moved from index 1 to index 2.
    EXPECT_EQ(selector->GetStringSelection(), "crc") << "the selection stays";
    EXPECT_EQ(selector->GetString(1), "b-new");
    CaptureScreen("script-selector");

    std::filesystem::remove(folder.File("crc.qvxtml"));
    selector->Reload();
    EXPECT_EQ(selector->GetCount(), 2u);
    // A reload doesn't fall back to the first entry as the first filling does, so callers must be
    // ready for wxNOT_FOUND even when the list has entries.
    EXPECT_EQ(selector->GetSelection(), wxNOT_FOUND) << "a script that is gone is no longer selected";

    // A folder that doesn't exist gives an empty list with no selection.
    auto* missing = new wxScriptSelector(frame.Get(), wxID_ANY, wxString::FromUTF8(folder.File("none")));
    EXPECT_EQ(missing->GetCount(), 0u);
    EXPECT_EQ(missing->GetSelection(), wxNOT_FOUND);
}

TEST(LuaErrorDialog, ShowsTheErrorWidelyAndTellsWhetherToClearIt)
{
    TestFrame frame("owner");
    {
        // The one-letter message shows that the wide shape doesn't depend on a long text. The
        // ratio is checked in whole numbers: 300 by 200 would just pass, as 600 >= 600.
        LuaErrorDialog dialog(frame.Get(), "x", "Script Error", "Clear error message");
        const wxSize size = dialog.GetSize();
        EXPECT_GE(size.x * 2, size.y * 3) << "at least 1.5 times as wide as high";
        EXPECT_FALSE(dialog.IsClearChecked());
        EXPECT_EQ(dialog.CheckBox()->GetId(), LuaErrorDialog::CheckId());
    }
    // The answer must be registered before ShowModal, which would otherwise wait for a user. The
    // value the function returns becomes ShowModal's result.
    ModalDialogAnswerer answers;
    answers.Answer([](wxDialog* d) {
        auto* error = wxStaticCast(d, LuaErrorDialog);
        error->Show();
        SettleWindows();
        CaptureScreen("lua-error-dialog");
        // The box is ticked before the answer is returned, and the state must still be readable
        // from the dialog after it has closed.
        error->CheckBox()->SetValue(true);
        return wxID_OK;
    });
    LuaErrorDialog dialog(frame.Get(), "[string \"crc.qvxtml\"]:12: attempt to call a nil value (global 'crc')",
                          "Script Error", "Clear error message");
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_TRUE(dialog.IsClearChecked());
}

TEST(FontPage, TheCheckBoxChoosesTheSystemFontAndEachChangeIsAnnounced)
{
    TestFrame frame("font page", wxSize(420, 200));
    // The page works on this object through the pointer it is given and writes to it once more
    // while being destroyed, so the settings must still be alive at that moment.
    FontSettings settings;
    wxFont user(wxFontInfo(13).Family(wxFONTFAMILY_TELETYPE).Bold());
    settings.SetFont(user);
    settings.SetUseSystemFont(true);
    auto* page = new FontPage(frame.Get(), &settings);
    frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    frame->GetSizer()->Add(page, 1, wxEXPAND);
    frame.Layout();
    std::vector<void*> announced;
    // The event's client data is the address of the changed settings, which lets a receiver tell
    // several font pages apart.
    frame->Bind(wxEVT_SETTINGS_MODIFIED, [&](wxCommandEvent& e) { announced.push_back(e.GetClientData()); });

    EXPECT_TRUE(page->CheckBox()->GetValue());
    EXPECT_FALSE(page->Picker()->IsEnabled()) << "disabled, yet showing the user's font";
    EXPECT_EQ(page->Picker()->GetSelectedFont().GetPointSize(), 13);
    CaptureScreen("font-page");

    // SetValue changes the box without sending an event, so the click's event is built and sent by
    // hand. Its integer carries the new state, 0 for unticked.
    page->CheckBox()->SetValue(false);
    wxCommandEvent untick(wxEVT_CHECKBOX, FontPage::kCheckId);
    untick.SetEventObject(page->CheckBox());
    untick.SetInt(0);
    page->CheckBox()->GetEventHandler()->ProcessEvent(untick);
    EXPECT_TRUE(page->Picker()->IsEnabled());
    EXPECT_FALSE(settings.GetUseSystemFont()) << "in the settings at once";
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0], &settings);

    // The new font travels in the event itself; the picker's own selection isn't touched here, so
    // the page must take the font from the event.
    wxFontPickerEvent picked(page->Picker(), FontPage::kPickerId, wxFont(wxFontInfo(9).Family(wxFONTFAMILY_SWISS)));
    page->Picker()->GetEventHandler()->ProcessEvent(picked);
    EXPECT_EQ(settings.GetFont().GetPointSize(), 9);
    EXPECT_EQ(announced.size(), 2u);

    // No event follows this tick, so the settings still say false until the page is destroyed.
    // Destroy deletes a child window at once, which is why the result can be read on the next
    // line.
    page->CheckBox()->SetValue(true);
    page->Destroy(); // closing the dialog leaves the box's state in the settings
    EXPECT_TRUE(settings.GetUseSystemFont());
}

TEST(SettingsPageBitmap, FourPageIcons)
{
    // Kinds 0 to 3 have an icon; a number on either side of that range gives an invalid bitmap, so
    // callers can test IsOk.
    for (int kind = 0; kind < 4; ++kind)
        EXPECT_TRUE(SettingsPageBitmap(kind).IsOk()) << kind;
    EXPECT_FALSE(SettingsPageBitmap(4).IsOk());
    EXPECT_FALSE(SettingsPageBitmap(-1).IsOk());
}

namespace {

// The bounding box of the pixels that differ from white; empty when none do.
wxRect Drawn(const wxBitmap& bitmap)
{
    const wxImage image = bitmap.ConvertToImage();
    // The box starts inside out, so the first coloured pixel sets all four edges. If right is
    // still -1 at the end, no pixel was found.
    int left = image.GetWidth(), top = image.GetHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) != 255 || image.GetGreen(x, y) != 255 || image.GetBlue(x, y) != 255) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    // Both corner points belong to the rectangle: corners (5, 5) and (14, 14) give a width and
    // height of 10.
    return right < 0 ? wxRect() : wxRect(wxPoint(left, top), wxPoint(right, bottom));
}

// Draws with the origin at (100, 50) into a white 60 x 60 bitmap.
template <class Paint>
wxRect DrawShifted(Paint paint)
{
    // With the origin at (100, 50) the bitmap shows x from 100 to 159 and y from 50 to 109, so a
    // point drawn at (110, 60) lands on pixel (10, 10).
    wxBitmap bitmap(60, 60, 24);
    wxVirtualMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    // A new bitmap has no defined content, and Drawn takes whatever isn't white as drawn, so it
    // must be cleared first.
    dc.Clear();
    dc.SetOrigin(wxPoint(100, 50));
    dc.SetPen(wxPen(*wxBLACK, 1));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    paint(dc);
    // The bitmap has to be released from the context before its pixels are read.
    dc.SelectObject(wxNullBitmap);
    return Drawn(bitmap);
}

// Compares the edges, each with one pixel of tolerance, since line ends and curves may be rounded
// differently. Width and height can therefore differ by up to 2.
bool Near(const wxRect& a, const wxRect& b)
{
    return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1 && std::abs(a.GetRight() - b.GetRight()) <= 1 &&
        std::abs(a.GetBottom() - b.GetBottom()) <= 1;
}

} // namespace

TEST(VirtualMemoryDC, EverythingDrawnAtVirtualCoordinatesLandsShiftedByTheOrigin)
{
    wxVirtualMemoryDC probe;
    EXPECT_EQ(probe.GetOrigin(), wxPoint(0, 0));
    EXPECT_TRUE(Near(DrawShifted([](wxDC& dc) { dc.DrawLine(100, 50, 110, 60); }), wxRect(0, 0, 10, 10)));
    EXPECT_TRUE(Near(DrawShifted([](wxDC& dc) { dc.DrawRectangle(110, 60, 20, 10); }), wxRect(10, 10, 20, 10)))
        << "a rectangle keeps its size";
    // Circle centre (110, 60) lands on (10, 10), and radius 5 gives a box starting at (5, 5), 10
    // wide. DrawCircleAt is called on the derived class; the other calls go through plain wxDC, as
    // a view's drawing code may do.
    EXPECT_TRUE(Near(DrawShifted([](wxVirtualMemoryDC& dc) { dc.DrawCircleAt(110, 60, 5); }), wxRect(5, 5, 10, 10)));
    EXPECT_TRUE(Near(DrawShifted([](wxDC& dc) { dc.DrawEllipse(110, 60, 20, 10); }), wxRect(10, 10, 20, 10)))
        << "an ellipse sits at its position like everything else";
    const wxRect text = DrawShifted([](wxDC& dc) { dc.DrawText("Xy", 110, 60); });
    // The glyphs' size depends on the font, so only the start is bounded: at or after pixel 10
    // and, across, before pixel 20.
    EXPECT_GE(text.x, 10);
    EXPECT_GE(text.y, 10);
    EXPECT_LT(text.x, 20);
    // Clipping takes virtual coordinates too: only the clipped half remains.
    EXPECT_TRUE(Near(DrawShifted([](wxDC& dc) {
                         // The clip covers x 110 to 119 and y 50 to 109, which are pixels 10 to 19
                         // and 0 to 59. The rectangle alone would fill the whole bitmap, so a clip
                         // left unshifted would show in the result.
                         dc.SetClippingRegion(110, 50, 10, 60);
                         dc.SetBrush(*wxBLACK_BRUSH);
                         dc.DrawRectangle(100, 50, 60, 60);
                     }),
                     wxRect(10, 0, 10, 60)));
}

TEST(VirtualMemoryDC, TheNativeRendererDrawsThroughTheSameShift)
{
    // One rule for every view: native parts (check boxes, header buttons)
    // take virtual coordinates like every other drawing call.
    TestFrame frame("native");
    struct Case {
        const char* part;
        std::function<void(wxWindow*, wxDC&, const wxRect&)> draw;
    };
    const Case cases[] = {
        {"check box",
         [](wxWindow* w, wxDC& dc, const wxRect& r) {
             wxRendererNative::Get().DrawCheckBox(w, dc, r, wxCONTROL_CHECKED);
         }},
        {"header button",
         [](wxWindow* w, wxDC& dc, const wxRect& r) { wxRendererNative::Get().DrawHeaderButton(w, dc, r); }},
        {"push button",
         [](wxWindow* w, wxDC& dc, const wxRect& r) { wxRendererNative::Get().DrawPushButton(w, dc, r); }},
    };
    for (const auto& c : cases) {
        // The part is drawn at (120, 70), so its 20 x 20 box should start at pixel (20, 20).
        const wxRect drawn = DrawShifted([&](wxDC& dc) { c.draw(frame.Get(), dc, wxRect(120, 70, 20, 20)); });
        ASSERT_FALSE(drawn.IsEmpty()) << c.part << ": drawn outside the bitmap";
        // The allowed area reaches 4 pixels beyond the box on each side, from 16 to 43, because a
        // theme may draw borders or shadows slightly outside.
        EXPECT_TRUE(wxRect(16, 16, 28, 28).Contains(drawn)) << c.part << " landed at " << drawn.x << "," << drawn.y;
    }
}

TEST(FontSettings, TheSystemFontIsAFixedWidthFont)
{
    // Default settings use the system font, so GetFont must be fixed-width as well without a user
    // font being set.
    const qvx::app::FontSettings settings;
    EXPECT_TRUE(settings.GetSystemFont().IsFixedWidth()) << settings.GetSystemFont().GetNativeFontInfoDesc();
    EXPECT_TRUE(settings.GetFont().IsFixedWidth()) << settings.GetFont().GetNativeFontInfoDesc();
    EXPECT_TRUE(settings.GetUseSystemFont());
}
