// The outlook bar: selection by click and by label, the grey picture of a
// disabled item, the label placement, and how the bar looks.
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/gui/wxOutBar.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

using namespace qvx::guitest;
using qvx::app::wxGrayImage;
using qvx::app::wxOutBar;
using qvx::app::wxOutBarItem;

namespace {

// A 32 x 32 picture: four quarters red, green, blue and white, and a
// transparent (masked) pixel at (0, 0).
wxBitmap QuarterPicture()
{
    wxImage image(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool right = x >= 16, low = y >= 16;
            if (!right && !low)
                image.SetRGB(x, y, 255, 0, 0);
            else if (right && !low)
                image.SetRGB(x, y, 0, 255, 0);
            else if (!right && low)
                image.SetRGB(x, y, 0, 0, 255);
            else
                image.SetRGB(x, y, 255, 255, 255);
        }
    image.SetRGB(0, 0, 255, 0, 255);
    image.SetMaskColour(255, 0, 255);
    return wxBitmap(image);
}

wxColour PixelOf(const wxBitmap& bitmap, int x, int y)
{
    const wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

struct Bar {
    TestFrame frame{"outbar", wxSize(300, 400)};
    wxOutBar* bar;
    wxOutBarItem* items[3];
    Bar()
    {
        bar = new wxOutBar(frame.Get(), wxID_ANY);
        const char* labels[3] = {"Wire", "Switch", "A rather long label"};
        for (int i = 0; i < 3; ++i) {
            items[i] = new wxOutBarItem(bar, 100 + i, QuarterPicture(), labels[i]);
            bar->AddItem(items[i]);
        }
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        sizer->Add(bar, 0, wxEXPAND);
        frame->SetSizer(sizer);
        frame.Layout();
    }
};

} // namespace

TEST(wxGrayImage, WeighsTheColoursAndKeepsTransparency)
{
    EXPECT_EQ(qvx::app::GrayValue(255, 0, 0), 76);
    EXPECT_EQ(qvx::app::GrayValue(0, 255, 0), 150);
    EXPECT_EQ(qvx::app::GrayValue(0, 0, 255), 28);
    EXPECT_EQ(qvx::app::GrayValue(255, 255, 255), 254);
    const wxGrayImage grey(QuarterPicture());
    struct Case {
        int x, y, value;
    };
    for (const Case& c : {Case{5, 5, 76}, Case{20, 5, 150}, Case{5, 20, 28}, Case{20, 20, 254}}) {
        EXPECT_EQ(grey.GetRed(c.x, c.y), c.value) << c.x << "," << c.y;
        EXPECT_EQ(grey.GetGreen(c.x, c.y), c.value);
        EXPECT_EQ(grey.GetBlue(c.x, c.y), c.value);
    }
    ASSERT_TRUE(grey.HasMask());
    EXPECT_EQ(grey.GetRed(0, 0), 1);
    EXPECT_EQ(grey.GetMaskRed(), 1);
}

TEST(wxOutBar, ClicksSelectAnotherItemAndPassTheCommandOn)
{
    Bar b;
    CommandRecorder choices(b.frame.Get(), wxEVT_CHOICE);
    EXPECT_EQ(b.bar->GetSelection(), b.items[2]) << "the item added last is selected";
    EXPECT_TRUE(b.items[2]->IsSelected());
    EXPECT_FALSE(b.items[0]->IsSelected());

    SendMouse(b.items[0], wxEVT_LEFT_DOWN, wxPoint(10, 10));
    ASSERT_EQ(choices.Count(), 1u);
    EXPECT_EQ(choices.Last().id, 100);
    EXPECT_EQ(b.bar->GetSelection(), b.items[0]);
    EXPECT_TRUE(b.items[0]->IsSelected());
    EXPECT_FALSE(b.items[2]->IsSelected());

    SendMouse(b.items[0], wxEVT_LEFT_DOWN, wxPoint(10, 10));
    EXPECT_EQ(choices.Count(), 1u) << "the selected item sends nothing";

    EXPECT_TRUE(b.bar->SelectByLabel("Switch"));
    EXPECT_EQ(b.bar->GetSelection(), b.items[1]);
    EXPECT_EQ(choices.Count(), 1u) << "selecting by label sends nothing";

    // A window outside the bar with an item's name is never taken for an item.
    auto* stranger = new wxWindow(b.frame.Get(), wxID_ANY, wxDefaultPosition, wxSize(5, 5), 0, "Pump");
    (void)stranger;
    EXPECT_FALSE(b.bar->SelectByLabel("Pump"));
    EXPECT_FALSE(b.bar->SelectByLabel("none"));
    EXPECT_EQ(b.bar->GetSelection(), b.items[1]);
    SettleWindows();
    EXPECT_FALSE(CaptureScreen("outbar_bar").empty());
}

TEST(wxOutBar, ItemsDrawTheirStateAndADisabledOneItsGreyPicture)
{
    Bar b;
    b.bar->SelectByLabel("Wire");
    for (wxOutBarItem* item : b.items)
        item->Render();
    // Background: light blue when selected, else white (a corner away from the picture).
    const int right = b.items[0]->GetClientSize().x - 1;
    EXPECT_EQ(PixelOf(b.items[0]->Buffer(), right, 1), wxColour(169, 209, 255));
    EXPECT_EQ(PixelOf(b.items[1]->Buffer(), right, 1), *wxWHITE);

    const int pictureX = (b.items[1]->GetClientSize().x - 32) / 2;
    EXPECT_EQ(PixelOf(b.items[1]->Buffer(), pictureX + 5, 2 + 5), wxColour(255, 0, 0));
    b.items[1]->Enable(false);
    b.items[1]->Render();
    EXPECT_EQ(PixelOf(b.items[1]->Buffer(), pictureX + 5, 2 + 5), wxColour(76, 76, 76));
    EXPECT_EQ(PixelOf(b.items[1]->Buffer(), pictureX + 20, 2 + 20), wxColour(254, 254, 254));

    // The long label is wider than the bar: it starts at the left edge.
    wxMemoryDC dc;
    dc.SetFont(b.items[2]->GetLabelFont());
    EXPECT_GT(dc.GetTextExtent(b.items[2]->GetItemLabel()).x, b.items[2]->GetClientSize().x);
    SettleWindows();
    EXPECT_FALSE(CaptureScreen("outbar_disabled").empty());
}

TEST(wxOutBar, AHoverItemLightsUpAndStaysClickable)
{
    TestFrame frame("outbar hover", wxSize(300, 300));
    auto* bar = new wxOutBar(frame.Get(), wxID_ANY);
    auto* item = new wxOutBarItem(bar, 7, QuarterPicture(), "Hover", wxOutBarItem::kHoverStyle);
    bar->AddItem(item);
    frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    frame->GetSizer()->Add(bar, 1, wxEXPAND);
    frame.Layout();
    CommandRecorder choices(frame.Get(), wxEVT_CHOICE);
    Hover(item, wxPoint(3, 3));
    EXPECT_TRUE(item->IsHovered());
    item->Render();
    EXPECT_EQ(PixelOf(item->Buffer(), item->GetClientSize().x - 1, 1), wxColour(255, 255, 192));
    SendMouse(item, wxEVT_LEFT_DOWN, wxPoint(3, 3));
    SendMouse(item, wxEVT_LEFT_DOWN, wxPoint(3, 3));
    EXPECT_EQ(choices.Count(), 2u) << "a hover item sends every click, selected or not";
    Leave(item);
    EXPECT_FALSE(item->IsHovered());
}

// The toolkit sends no leave to an item disabled under the pointer, nor to one
// whose click opened a dialog or a menu: the highlight still follows the
// pointer, on one item at the most.
TEST(wxOutBar, TheHighlightFollowsThePointerWhatEverTheClickOpened)
{
    TestFrame frame("outbar highlight", wxSize(300, 400));
    auto* bar = new wxOutBar(frame.Get(), wxID_ANY);
    wxOutBarItem* items[3];
    const char* labels[3] = {"Send", "Delete", "Menu"};
    for (int i = 0; i < 3; ++i) {
        items[i] = new wxOutBarItem(bar, 200 + i, QuarterPicture(), labels[i], wxOutBarItem::kHoverStyle);
        bar->AddItem(items[i]);
    }
    frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    frame->GetSizer()->Add(bar, 1, wxEXPAND);
    frame.Layout();
    SettleWindows();
    wxUIActionSimulator pointer;
    const wxPoint away = frame->GetScreenRect().GetBottomRight() + wxPoint(40, 40);
    pointer.MouseMove(away);
    ASSERT_TRUE(WaitUntil([&] { return wxGetMousePosition() == away; }));
    auto hovered = [&] {
        int count = 0;
        for (wxOutBarItem* item : items)
            count += item->IsHovered() ? 1 : 0;
        return count;
    };

    Hover(items[0]);
    Hover(items[1]); // the leave of the first never came
    EXPECT_FALSE(items[0]->IsHovered());
    EXPECT_TRUE(items[1]->IsHovered());
    EXPECT_EQ(hovered(), 1);

    items[1]->Enable(false); // disabled under the pointer
    EXPECT_FALSE(items[1]->IsHovered());
    items[1]->Enable(true);
    EXPECT_EQ(hovered(), 0) << "the pointer is not over it";

    // A click that opens a dialog: the pointer left while the dialog was up.
    ModalDialogAnswerer answers;
    answers.Answer(wxID_OK);
    frame->Bind(
        wxEVT_CHOICE,
        [&](wxCommandEvent&) {
            wxDialog dialog(frame.Get(), wxID_ANY, "opened by the click");
            dialog.ShowModal();
        },
        200);
    Hover(items[0]);
    SendMouse(items[0], wxEVT_LEFT_DOWN, wxPoint(3, 3));
    EXPECT_EQ(answers.Seen().size(), 1u);
    EXPECT_EQ(hovered(), 0) << "the dialog is gone and the pointer is elsewhere";

    // With the real pointer over an item, its click leaves it highlighted.
    const wxPoint over = items[2]->GetScreenRect().GetPosition() + wxPoint(5, 5);
    pointer.MouseMove(over);
    ASSERT_TRUE(WaitUntil([&] { return items[2]->IsHovered(); }));
    pointer.MouseClick();
    ProcessEvents();
    EXPECT_TRUE(items[2]->IsHovered());
    EXPECT_EQ(hovered(), 1);
    SettleWindows();
    EXPECT_FALSE(CaptureScreen("outbar_one_highlight").empty());
    pointer.MouseMove(away);
    EXPECT_TRUE(WaitUntil([&] { return hovered() == 0; }));
}
