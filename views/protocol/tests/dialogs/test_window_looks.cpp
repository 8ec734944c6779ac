// A box's text is drawn as DrawLabel draws it at the top left, without a second
// layout of the text for the context's bounding box. The protocol view's windows keep the theme's look of themselves once they are on the
// screen, so a paint does not ask the theme again, and its status bar paints a new
// text with the next paint: what they show is the same as the toolkit's own windows.
#include "DialogTestSupport.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/LookWatch.h"
#include "views/protocol/core/EventSource.h"
#include "views/protocol/core/SequenceList.h"
#include "libqvxcommon/files/ReadWholeFile.h"
#include "views/protocol/core/TemplateRenderer.h"
#include "viewer/frame/gui/KeptLook.h"
#include "viewer/frame/gui/wxProgressStatusBar.h"
#include "viewer/frame/gui/wxVirtualMemoryDC.h"
#include "views/protocol/gui/TopLeftText.h"
#include "views/protocol/gui/wxTelegramWindow.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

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
    auto* kept = new qvx::app::KeptLook<wxFrame>(nullptr, wxID_ANY, "kept", wxPoint(20, 20), wxSize(300, 120));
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
    auto* bar = new qvx::app::wxProgressStatusBar(top.Get(), wxID_ANY, 20 | qvx::app::wxProgressStatusBar::kAbortButton, 200);
    const int widths[] = {-1, -2};
    bar->SetFieldsCount(2, widths);
    bar->ShowProgress(false);
    top->SetStatusBar(bar);
    top.Layout();
    StatusBarPaints(bar).ExpectEachPaintedWithTheNextPaint({"Telegram: 1", "Telegram: 2", "Telegram: 3"});
    Shot("status-bar");
}

// Texts in the fonts and colours of boxes, at virtual places behind an origin and
// inside a clipping rectangle: the same pixels as DrawLabel at the top left.
TEST(TopLeftText, DrawsTheTextsOfDrawLabel)
{
    const wxFont normal(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    const wxFont bold = normal.Bold();
    const wxFont fixed(10, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    const wxString texts[] = {"Dir", "A", "01 03 00 00 00 0a c5 cd", wxString::FromUTF8("\xc3\x84rger \xc2\xb5s"),
                              "Tom & Jerry", "two\nlines", "", "  spaced  "};
    const wxFont* fonts[] = {&normal, &bold, &fixed};
    const auto draw = [&](bool own, wxBitmap& picture) {
        qvx::app::wxVirtualMemoryDC dc(picture);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetOrigin(wxPoint(37, 5));
        int y = 8;
        int k = 0;
        for (const wxFont* font : fonts) {
            for (const wxString& text : texts) {
                dc.SetFont(*font);
                dc.SetTextForeground(k % 2 == 0 ? wxColour(0, 0, 204) : wxColour(30, 120, 30));
                dc.SetTextBackground(wxColour(0xC0, 0xFF, 0xC0));
                const wxRect box(40 + (k % 3) * 7, y, 120, 30);
                dc.SetClippingRegion(box);
                if (own)
                    DrawTopLeft(dc, text, box.x, box.y, box.width, box.height);
                else
                    dc.DrawLabel(text, box, wxALIGN_LEFT | wxALIGN_TOP);
                dc.DestroyClippingRegion();
                y += 34;
                ++k;
            }
        }
    };
    wxBitmap own(220, 840);
    wxBitmap label(220, 840);
    draw(true, own);
    draw(false, label);
    const wxImage a = own.ConvertToImage();
    const wxImage b = label.ConvertToImage();
    ASSERT_EQ(a.GetSize(), b.GetSize());
    EXPECT_TRUE(std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData()));
    const std::filesystem::path folder =
        std::filesystem::path(qvx::testsupport::TestOutputFolder()) / "qvxprotocol_dialogs";
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    EXPECT_TRUE(a.SaveFile((folder / "top-left-texts.png").string(), wxBITMAP_TYPE_PNG));

    // A single line is not measured for the bounding box, which DrawText grows by it.
    wxBitmap scratch(100, 40);
    wxMemoryDC dc(scratch);
    dc.SetFont(normal);
    dc.ResetBoundingBox();
    DrawTopLeft(dc, "Data", 2, 3, 90, 30);
    EXPECT_EQ(dc.MaxX(), 0);
    dc.DrawText("Data", 2, 3);
    EXPECT_GT(dc.MaxX(), 2);
}

// Rows whose boxes come from kept pictures look as rows whose boxes are drawn anew:
// plain, selected and current rows of the default template (boxes with colours of
// their own and without), its captions in bold as the view shows them.
TEST(TelegramWindow, KeptBoxPicturesDrawTheSamePixels)
{
    std::vector<qvx::common::LogEvent> list;
    SequenceList telegrams;
    const char* const texts[] = {"01 03 00 00 00 0a c5 cd", "01 06 00 01 00 03 98 0b", "00", "02 04 00 10 00 02 70 3d"};
    std::uint32_t n = 0;
    for (int k = 0; k < 24; ++k) {
        const std::string bytes = texts[k % 4];
        const auto first = static_cast<std::int32_t>(n);
        for (std::size_t i = 0; i < bytes.size(); i += 3) {
            qvx::common::LogEvent e;
            e.SetNumber(n++);
            e.SetType(k % 3 == 2 ? qvx::common::EventDataB : qvx::common::EventDataA);
            e.SetData(static_cast<std::uint16_t>(std::stoi(bytes.substr(i, 2), nullptr, 16)));
            e.SetTimestamp(1000000ULL * n);
            list.push_back(e);
        }
        telegrams.entries.push_back(Sequence{first, static_cast<std::int32_t>(n - 1)});
    }
    VectorEventSource events(std::move(list));
    TemplateRenderer renderer;
    const std::string text =
        qvx::common::ReadWholeFile(
            qvx::testsupport::SourceDataFolder() + "/Templates/ProtocolView/ChangeDirWithSimpleHex.qvxtml", 1 << 20)
            .bytes;
    ASSERT_EQ(renderer.Load(text), TemplateRenderer::kLoaded) << renderer.GetError();

    TestFrame top{"telegrams", wxSize(420, 330)};
    auto* window = new wxTelegramWindow(top.Get(), wxID_ANY, events, nullptr, telegrams, renderer);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(window, 1, wxEXPAND);
    top->SetSizer(sizer);
    top.Layout();
    const auto picture = [&](bool kept) {
        window->KeepBoxPictures(kept);
        window->Update();
        return window->Buffer().ConvertToImage();
    };
    const auto same = [](const wxImage& a, const wxImage& b) {
        return a.GetSize() == b.GetSize() &&
            std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData());
    };
    window->GoToRow(3);
    window->SetTitleWeight(wxFONTWEIGHT_BOLD); // as the view shows its captions
    const wxImage keptPlain = picture(true);
    // A picture per box seen on a plain row (the current row's among them where the
    // theme draws it in one colour), not one per row.
    EXPECT_GT(window->KeptBoxPictures(), 4u);
    EXPECT_LE(window->KeptBoxPictures(), 16u);
    const wxImage drawnPlain = picture(false);
    EXPECT_EQ(window->KeptBoxPictures(), 0u);
    EXPECT_TRUE(same(keptPlain, drawnPlain)) << "plain rows and the current one";
    Shot("telegram-window-kept-boxes-plain");
    // Every row selected, the current one among them.
    window->SelectAll();
    const wxImage keptSelected = picture(true);
    const wxImage drawnSelected = picture(false);
    EXPECT_TRUE(same(keptSelected, drawnSelected)) << "selected rows";
    EXPECT_FALSE(same(keptPlain, keptSelected));
    // Drawn again from the pictures kept by the draw before.
    window->KeepBoxPictures(true);
    window->Update();
    window->Unselect();
    window->Update();
    window->SelectAll();
    window->Update();
    EXPECT_TRUE(same(window->Buffer().ConvertToImage(), drawnSelected)) << "from pictures kept before";
    SettleWindows();
    Shot("telegram-window-kept-boxes-selected");
}
