// The protocol view's windows keep the theme's look of themselves once they are on the
// screen, so a paint does not ask the theme again, and its status bar paints a new
// text with the next paint: what they show is the same as the toolkit's own windows.
#include "DialogTestSupport.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "views/protocol/core/EventSource.h"
#include "views/protocol/core/SequenceList.h"
#include "views/protocol/core/TemplateRenderer.h"
#include "views/protocol/gui/KeptLook.h"
#include "views/protocol/gui/ProtocolStatusBar.h"
#include "views/protocol/gui/wxTelegramWindow.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace qvx::protocol;
using namespace qvx::protocol::testing;
using namespace qvx::guitest;

namespace {

wxImage ClientPicture(wxWindow* window)
{
    const wxSize size = window->GetClientSize();
    wxBitmap picture(size.x, size.y);
    wxMemoryDC to(picture);
    wxClientDC from(window);
    to.Blit(0, 0, size.x, size.y, &from, 0, 0);
    to.SelectObject(wxNullBitmap);
    return picture.ConvertToImage();
}

bool ImagesEqual(wxWindow* a, wxWindow* b)
{
    const wxImage one = ClientPicture(a);
    const wxImage other = ClientPicture(b);
    return one.GetSize() == other.GetSize() &&
        std::equal(one.GetData(), one.GetData() + 3 * one.GetWidth() * one.GetHeight(), other.GetData());
}

} // namespace

// wxObject::IsSameAs: the same data, not a new colour made from the theme.
TEST(KeptLook, AFrameOnTheScreenReadsTheThemeOnce)
{
    auto* kept = new KeptLook<wxFrame>(nullptr, wxID_ANY, "kept", wxPoint(20, 20), wxSize(300, 120));
    auto* plain = new wxFrame(nullptr, wxID_ANY, "plain", wxPoint(340, 20), wxSize(300, 120));
    new wxStaticText(kept, wxID_ANY, "Telegram: 12");
    new wxStaticText(plain, wxID_ANY, "Telegram: 12");
    kept->Show();
    plain->Show();
    SettleWindows();
    kept->Move(0, 0);
    plain->Move(320, 0);
    kept->Refresh();
    SettleWindows();
    EXPECT_TRUE(kept->GetFont().IsSameAs(kept->GetFont()));
    EXPECT_TRUE(kept->GetBackgroundColour().IsSameAs(kept->GetBackgroundColour()));
    EXPECT_TRUE(kept->GetForegroundColour().IsSameAs(kept->GetForegroundColour()));
    // The toolkit's frame asks the theme on every read: its colour is made anew.
    EXPECT_FALSE(plain->GetBackgroundColour().IsSameAs(plain->GetBackgroundColour()));
    EXPECT_EQ(kept->GetFont(), plain->GetFont());
    EXPECT_EQ(kept->GetBackgroundColour(), plain->GetBackgroundColour());
    EXPECT_EQ(kept->GetForegroundColour(), plain->GetForegroundColour());
    // What they show: the same pixels.
    EXPECT_TRUE(ImagesEqual(kept, plain));
    Shot("kept-look-frames");
    kept->Destroy();
    plain->Destroy();
    SettleWindows();
}

TEST(KeptLook, TheTelegramWindowKeepsTheThemesTextColour)
{
    TestFrame top{"telegrams", wxSize(500, 200)};
    VectorEventSource events;
    SequenceList list;
    TemplateRenderer renderer;
    auto* window = new wxTelegramWindow(top.Get(), wxID_ANY, events, nullptr, list, renderer);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(window, 1, wxEXPAND);
    top->SetSizer(sizer);
    top.Layout();
    window->Update();
    SettleWindows();
    EXPECT_TRUE(window->GetForegroundColour().IsSameAs(window->GetForegroundColour()));
    EXPECT_FALSE(
        window->wxControl::GetDefaultAttributes().colFg.IsSameAs(window->wxControl::GetDefaultAttributes().colFg));
    EXPECT_EQ(window->GetForegroundColour(), window->wxControl::GetDefaultAttributes().colFg);
    Shot("telegram-window-empty");
}

// Setting a text does not paint the bar at once (the toolkit's bar does, on every
// text): the new text is painted with the next paint, the last one set.
TEST(ProtocolStatusBar, ANewTextIsPaintedWithTheNextPaintNotAtOnce)
{
    TestFrame top{"status", wxSize(600, 200)};
    auto* bar = new ProtocolStatusBar(top.Get(), wxID_ANY, 20 | qvx::app::wxProgressStatusBar::kAbortButton, 200);
    const int widths[] = {-1, -2};
    bar->SetFieldsCount(2, widths);
    bar->ShowProgress(false);
    top->SetStatusBar(bar);
    top.Layout();
    int paints = 0;
    wxString painted;
    bar->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
        ++paints;
        painted = bar->GetStatusText(0);
        e.Skip();
    });
    for (const char* text : {"Telegram: 1", "Telegram: 2", "Telegram: 3"}) {
        const int before = paints;
        bar->SetStatusText(text, 0);
        EXPECT_EQ(paints, before) << text << ": painted at once";
    }
    SettleWindows();
    EXPECT_GE(paints, 1);
    EXPECT_EQ(painted, "Telegram: 3");
    Shot("status-bar");
}
