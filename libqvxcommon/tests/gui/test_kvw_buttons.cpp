// The kvw buttons: geometry, the commands that clicks send, and how each state
// is drawn into the button's bitmap.

#include "libqvxcommon/gui/kvwButton.h"
#include "libqvxcommon/gui/kvwCheckButton.h"
#include "libqvxcommon/gui/kvwRadioButton.h"
#include "libqvxcommon/gui/kvwSeparator.h"
#include "libqvxcommon/testing/GuiTest.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

#include <memory>
#include <string>
#include <vector>

using namespace qvx::guitest;

namespace {

// Solid 8 x 8 pictures, easy to find in the bitmap.
const char* const kBlue[] = {"8 8 1 1",  "b c #0000FF", "bbbbbbbb", "bbbbbbbb", "bbbbbbbb",
                             "bbbbbbbb", "bbbbbbbb",    "bbbbbbbb", "bbbbbbbb", "bbbbbbbb"};
// As an XPM, the first string gives width, height, number of colours and characters per pixel;
// then come the colour and eight rows.
const char* const kGreen[] = {"8 8 1 1",  "g c #00FF00", "gggggggg", "gggggggg", "gggggggg",
                              "gggggggg", "gggggggg",    "gggggggg", "gggggggg", "gggggggg"};
const char* const kRed[] = {"8 8 1 1",  "r c #FF0000", "rrrrrrrr", "rrrrrrrr", "rrrrrrrr",
                            "rrrrrrrr", "rrrrrrrr",    "rrrrrrrr", "rrrrrrrr", "rrrrrrrr"};
const char* const kYellow[] = {"8 8 1 1",  "y c #FFFF00", "yyyyyyyy", "yyyyyyyy", "yyyyyyyy",
                               "yyyyyyyy", "yyyyyyyy",    "yyyyyyyy", "yyyyyyyy", "yyyyyyyy"};

// A picture 50 x 40 (for the picture position on a 52 x 40 button).
std::vector<std::string> WidePictureLines()
{
    // The row count and row length below must match the "50 40" of this header.
    std::vector<std::string> lines{"50 40 1 1", "w c #FFFFFF"};
    for (int y = 0; y < 40; ++y)
        lines.emplace_back(50, 'w');
    return lines;
}

// Offers a list of strings as the pointer array that XPM data consists of. The pointers lead into
// `lines`, so the object must outlive the use of data(), must not be copied, and `lines` must stay
// unchanged after construction.
struct Xpm {
    explicit Xpm(std::vector<std::string> l) : lines(std::move(l))
    {
        for (const auto& line : lines)
            pointers.push_back(line.c_str());
    }
    const char* const* data() const { return pointers.data(); }
    std::vector<std::string> lines;
    std::vector<const char*> pointers;
};

// Goes through a wxImage because that has getters for single pixels; x and y must lie inside the
// bitmap.
wxColour PixelAt(const wxBitmap& bitmap, int x, int y)
{
    const wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// A shown frame with a panel for the buttons; commands that reach the panel are recorded.
struct ButtonFixture {
    // Members are built in the order of their declaration: the frame, its child panel, then the
    // recorder on that panel. Another order would use a member before it exists.
    ButtonFixture() : panel(new wxPanel(frame.Get())), commands(panel, wxEVT_MENU) { frame.Layout(); }

    // Waits until the button has been painted, since the tests go on to read its bitmap and send
    // it mouse events. A timeout marks the test as failed but still returns the button, in its own
    // type, so that calls can be nested.
    template <class Button>
    Button* Make(Button* button)
    {
        EXPECT_TRUE(WaitUntil([button] { return button->IsRendered(); })) << "button never painted";
        return button;
    }

    TestFrame frame;
    wxPanel* panel;
    CommandRecorder commands;
};

// One simulated mouse event. The position is relative to the button, so negative values or values
// beyond its size lie outside it.
struct MouseStep {
    wxEventType type;
    wxPoint pos;
};

} // namespace

TEST(KvwButton, SizeAndPicturePosition)
{
    ButtonFixture f;
    // No waiting for paint here: size and picture position are settled once the constructor
    // returns.
    auto* standard = new kvwButton(f.panel, 1, wxDefaultPosition, wxDefaultSize, kBlue);
    EXPECT_EQ(standard->GetSize(), wxSize(32, 32));
    // The picture is centred across and starts at the top: (32 - 8) / 2 = 12. The 50 pixel picture
    // on the 52 pixel button below gives (52 - 50) / 2 = 1.
    EXPECT_EQ(standard->GetPicturePosition(), wxPoint(12, 0));

    Xpm wide(WidePictureLines());
    auto* viewButton = new kvwButton(f.panel, 2, wxDefaultPosition, wxSize(52, 40), wide.data());
    EXPECT_EQ(viewButton->GetPicturePosition(), wxPoint(1, 0));

    // Centring would give (20 - 50) / 2 = -15, so the position is held at 0.
    auto* narrow = new kvwButton(f.panel, 3, wxDefaultPosition, wxSize(20, 40), wide.data());
    EXPECT_EQ(narrow->GetPicturePosition(), wxPoint(0, 0)); // a wider picture starts at the left
    EXPECT_EQ(wxString(standard->GetClassInfo()->GetClassName()), "kvwButton");
    EXPECT_EQ(standard->GetName(), "panel");
}

// Plays each row of events on a new button and compares the number of commands and the final
// state: 0 is normal, 1 hover and 2 pressed.
TEST(KvwButton, MouseSequencesSendExactlyTheClicks)
{
    struct Case {
        const char* what;
        std::vector<MouseStep> steps;
        std::size_t commands;
        int state;
    };
    // A default button covers 0 to 31 both ways, so (10, 32) is the first row beneath it and (10,
    // -1) the last one above.
    const wxPoint in(10, 10);
    // A command needs a left press on the button and a left release inside it; what happens
    // between the two does not matter. In a double click the second press arrives as
    // wxEVT_LEFT_DCLICK and has to count as a press too, hence two commands.
    const std::vector<Case> cases{
        {"left click inside", {{wxEVT_ENTER_WINDOW, in}, {wxEVT_LEFT_DOWN, in}, {wxEVT_LEFT_UP, in}}, 1, 1},
        {"release right of the button", {{wxEVT_LEFT_DOWN, in}, {wxEVT_LEFT_UP, {40, 10}}}, 0, 0},
        {"release below the button", {{wxEVT_LEFT_DOWN, in}, {wxEVT_LEFT_UP, {10, 32}}}, 0, 0},
        {"release left of the button", {{wxEVT_LEFT_DOWN, in}, {wxEVT_LEFT_UP, {-3, 10}}}, 0, 0},
        {"release above the button", {{wxEVT_LEFT_DOWN, in}, {wxEVT_LEFT_UP, {10, -1}}}, 0, 0},
        {"release without a press", {{wxEVT_ENTER_WINDOW, in}, {wxEVT_LEFT_UP, in}}, 0, 1},
        {"right click", {{wxEVT_RIGHT_DOWN, in}, {wxEVT_RIGHT_UP, in}}, 0, 1},
        {"right press, left release", {{wxEVT_RIGHT_DOWN, in}, {wxEVT_LEFT_UP, in}}, 0, 1},
        {"pressed only", {{wxEVT_LEFT_DOWN, in}}, 0, 2},
        {"out and back in before release",
         {{wxEVT_LEFT_DOWN, in}, {wxEVT_LEAVE_WINDOW, {40, 10}}, {wxEVT_ENTER_WINDOW, in}, {wxEVT_LEFT_UP, in}},
         1,
         1},
        {"press, leave, release outside",
         {{wxEVT_LEFT_DOWN, in}, {wxEVT_LEAVE_WINDOW, {40, 40}}, {wxEVT_LEFT_UP, {40, 40}}},
         0,
         0},
        {"double click",
         {{wxEVT_LEFT_DOWN, in}, {wxEVT_LEFT_UP, in}, {wxEVT_LEFT_DCLICK, in}, {wxEVT_LEFT_UP, in}},
         2,
         1},
        {"hover then leave", {{wxEVT_ENTER_WINDOW, in}, {wxEVT_MOTION, in}, {wxEVT_LEAVE_WINDOW, {40, 10}}}, 0, 0},
        {"wheel", {{wxEVT_MOUSEWHEEL, in}}, 0, 0},
    };
    ButtonFixture f;
    // Each row gets its own button, so no state carries over. The recorder is shared and has to be
    // cleared, or the counts would add up.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* button = f.Make(new kvwButton(f.panel, 42, wxPoint(0, 0), wxDefaultSize, kBlue));
        f.commands.Clear();
        for (const MouseStep& step : c.steps)
            SendMouse(button, step.type, step.pos);
        EXPECT_EQ(f.commands.Count(), c.commands);
        for (const RecordedCommand& command : f.commands.Commands())
            EXPECT_EQ(command.id, 42);
        EXPECT_EQ(button->GetState(), c.state);
        button->Destroy();
    }
}

TEST(KvwButton, CommandGoesToTheParentAsMenuCommand)
{
    ButtonFixture f;
    auto* button = f.Make(new kvwButton(f.panel, 5006, wxPoint(0, 0), wxDefaultSize, kBlue));
    wxObject* source = nullptr;
    // Without Skip() the command would end in this handler and never reach the frame.
    f.panel->Bind(wxEVT_MENU, [&source](wxCommandEvent& e) {
        source = e.GetEventObject();
        e.Skip();
    });
    CommandRecorder atFrame(f.frame.Get(), wxEVT_MENU);
    Click(button, {4, 4});
    ASSERT_EQ(f.commands.Count(), 1u);
    EXPECT_EQ(f.commands.Last().id, 5006);
    // The command names the panel as its source, not the button, so a handler has to tell buttons
    // apart by id.
    EXPECT_EQ(source, f.panel);
    EXPECT_EQ(atFrame.Count(), 1u); // commands travel up to the frame
}

TEST(KvwButton, DeactivatedButtonIgnoresTheMouseAndShowsItsDisabledPicture)
{
    ButtonFixture f;
    auto* withDisabled = f.Make(new kvwButton(f.panel, 1, wxPoint(0, 0), wxDefaultSize, kBlue, nullptr, nullptr, kRed));
    auto* withoutDisabled = f.Make(new kvwButton(f.panel, 2, wxPoint(40, 0), wxDefaultSize, kBlue));
    for (kvwButton* b : {withDisabled, withoutDisabled}) {
        EXPECT_TRUE(b->Enable(false));
        EXPECT_FALSE(b->IsActive());
        EXPECT_TRUE(b->IsEnabled()); // the window itself stays enabled
        SendMouse(b, wxEVT_ENTER_WINDOW, {4, 4});
        Click(b, {4, 4});
        EXPECT_EQ(b->GetState(), kvwButton::kNormal);
    }
    EXPECT_EQ(f.commands.Count(), 0u);
    // A press made before deactivation is no click after it.
    withoutDisabled->Activate();
    SendMouse(withoutDisabled, wxEVT_LEFT_DOWN, {4, 4});
    withoutDisabled->Deactivate();
    // This release arrives while the button is inactive and sends nothing. The one after
    // Activate() must not find the old press still pending either.
    SendMouse(withoutDisabled, wxEVT_LEFT_UP, {4, 4});
    withoutDisabled->Activate();
    SendMouse(withoutDisabled, wxEVT_LEFT_UP, {4, 4});
    EXPECT_EQ(f.commands.Count(), 0u);
    withoutDisabled->Deactivate();
    // Ends a pressed state that may be left, because a pressed button keeps its pressed look while
    // inactive and the pixel below would not show the normal picture.
    withoutDisabled->Release();
    // (14, 2) lies inside the picture, which covers x 12 to 19 and y 0 to 7. A button without a
    // disabled picture goes on showing its normal one.
    EXPECT_EQ(PixelAt(withDisabled->GetBuffer(), 14, 2), *wxRED);
    EXPECT_EQ(PixelAt(withoutDisabled->GetBuffer(), 14, 2), *wxBLUE);
    withDisabled->Activate();
    // The bitmap is up to date right after Activate(), without waiting for a paint event.
    EXPECT_EQ(PixelAt(withDisabled->GetBuffer(), 14, 2), *wxBLUE);
    Click(withDisabled, {4, 4});
    EXPECT_EQ(f.commands.Count(), 1u);
}

TEST(KvwButton, StatesDrawTheirPictures)
{
    ButtonFixture f;
    // The pictures are passed in the order normal, hover, pressed, disabled, each in a colour of
    // its own so that one pixel tells which was drawn.
    auto* b = f.Make(new kvwButton(f.panel, 1, wxPoint(0, 0), wxDefaultSize, kBlue, kGreen, kYellow, kRed));
    // This is (15, 3), far enough inside the 8 x 8 picture that a shift by one pixel would not
    // matter.
    const wxPoint p = b->GetPicturePosition() + wxPoint(3, 3);
    EXPECT_EQ(PixelAt(b->GetBuffer(), p.x, p.y), *wxBLUE);
    SendMouse(b, wxEVT_ENTER_WINDOW, {4, 4});
    EXPECT_EQ(PixelAt(b->GetBuffer(), p.x, p.y), *wxGREEN);
    SendMouse(b, wxEVT_LEFT_DOWN, {4, 4});
    EXPECT_EQ(PixelAt(b->GetBuffer(), p.x, p.y), *wxYELLOW);
    b->Deactivate(); // pressed stays pressed while inactive
    EXPECT_EQ(PixelAt(b->GetBuffer(), p.x, p.y), *wxYELLOW);
    // Pressed outranks inactive, so the disabled picture appears only once the button is released.
    b->Release();
    EXPECT_EQ(PixelAt(b->GetBuffer(), p.x, p.y), *wxRED);
}

// A button with only a normal picture shows hover and press by its edges: light at the top and
// left and dark at the bottom and right when raised, the other way round when sunken.
TEST(KvwButton, WithoutHoverOrPressedPictureFramesAreDrawn)
{
    ButtonFixture f;
    auto* b = f.Make(new kvwButton(f.panel, 1, wxPoint(0, 0), wxDefaultSize, kBlue));
    const wxColour white(255, 255, 255), grey(128, 128, 128), fill(232, 232, 232);
    const int x = b->GetPicturePosition().x; // 12: the picture covers x 12..19, y 0..7

    SendMouse(b, wxEVT_ENTER_WINDOW, {4, 4}); // raised
    // This may refer to the button's own bitmap, so the raised look has to be read before the next
    // event redraws it.
    const wxBitmap& raised = b->GetBuffer();
    EXPECT_EQ(PixelAt(raised, 1, 0), white);
    EXPECT_EQ(PixelAt(raised, 0, 5), white);
    // The button is 32 x 32, so row 31 and column 31 are its last.
    EXPECT_EQ(PixelAt(raised, 5, 31), grey);
    EXPECT_EQ(PixelAt(raised, 31, 5), grey);
    EXPECT_EQ(PixelAt(raised, 5, 20), fill);
    EXPECT_EQ(PixelAt(raised, x, 4), *wxBLUE);

    SendMouse(b, wxEVT_LEFT_DOWN, {4, 4}); // sunken, picture one pixel right and down
    const wxBitmap& sunken = b->GetBuffer();
    EXPECT_EQ(PixelAt(sunken, 1, 0), grey);
    EXPECT_EQ(PixelAt(sunken, 0, 5), grey);
    EXPECT_EQ(PixelAt(sunken, 5, 31), white);
    EXPECT_EQ(PixelAt(sunken, 31, 5), white);
    // The picture moved from x 12..19, y 0..7 to x 13..20, y 1..8. Column 12 now shows the fill,
    // and (20, 8) is the picture's new last corner.
    EXPECT_EQ(PixelAt(sunken, x, 4), fill);
    EXPECT_EQ(PixelAt(sunken, x + 1, 4), *wxBLUE);
    EXPECT_EQ(PixelAt(sunken, x + 8, 8), *wxBLUE);
}

TEST(KvwButton, LabelWidensOnceAndKeepsItsHeight)
{
    ButtonFixture f;
    auto* b = f.Make(new kvwButton(f.panel, 1, wxPoint(0, 0), wxSize(52, 40), kBlue));
    int shortWidth = 0, textHeight = 0;
    // Text sizes depend on the font, so the expected values are computed from measured ones. The
    // two asserts on the widths make sure that the first text fits into 52 pixels and the second
    // does not.
    b->GetTextExtent("Data", &shortWidth, &textHeight);
    ASSERT_LT(shortWidth, 52);
    b->SetLabel("Data");
    // The label adds its height plus 2 below the original 40, so a text 15 pixels high gives 57.
    // The width stays, as the text fits.
    EXPECT_EQ(b->GetSize(), wxSize(52, 40 + textHeight + 2));
    b->SetLabel("Data");
    b->SetLabel("Data");
    EXPECT_EQ(b->GetSize(), wxSize(52, 40 + textHeight + 2)); // no growth on repeated calls
    EXPECT_EQ(b->GetBuffer().GetSize(), b->GetSize());

    const wxString longText = "A much longer label text";
    int longWidth = 0;
    b->GetTextExtent(longText, &longWidth, nullptr);
    ASSERT_GT(longWidth, 52);
    b->SetLabel(longText);
    // A text that is too wide sets the width to its own plus 8. The height still counts from the
    // original 40, not from the height already grown.
    EXPECT_EQ(b->GetSize(), wxSize(longWidth + 8, 40 + textHeight + 2));
    EXPECT_EQ(b->GetLabel(), longText);

    b->SetLabel("");
    // Without a label the extra row goes away again, back to the height given at construction.
    EXPECT_EQ(b->GetSize().y, 40);
}

TEST(KvwCheckButton, ClicksToggleAndCarryTheState)
{
    ButtonFixture f;
    auto* b = f.Make(new kvwCheckButton(f.panel, 9, wxPoint(0, 0), wxDefaultSize, kBlue));
    // The pointer has to be over the button first, so that unchecking it later ends in the hover
    // state and not in the normal one.
    SendMouse(b, wxEVT_ENTER_WINDOW, {4, 4});
    Click(b, {4, 4});
    ASSERT_EQ(f.commands.Count(), 1u);
    // The command's integer carries the state after the click: 1 for checked, 0 for unchecked.
    EXPECT_EQ(f.commands.Last().intValue, 1);
    EXPECT_TRUE(b->IsChecked());
    SendMouse(b, wxEVT_LEAVE_WINDOW, {40, 4});
    EXPECT_EQ(b->GetState(), kvwButton::kDown); // stays drawn down
    // Entering brings no hover look either as long as the button is checked.
    SendMouse(b, wxEVT_ENTER_WINDOW, {4, 4});
    EXPECT_EQ(b->GetState(), kvwButton::kDown);

    Click(b, {4, 4});
    ASSERT_EQ(f.commands.Count(), 2u);
    EXPECT_EQ(f.commands.Last().intValue, 0);
    EXPECT_FALSE(b->IsChecked());
    EXPECT_EQ(b->GetState(), kvwButton::kHover);

    SendMouse(b, wxEVT_LEFT_DOWN, {4, 4}); // released outside: no toggle, no command
    SendMouse(b, wxEVT_LEFT_UP, {-4, 4});
    EXPECT_EQ(f.commands.Count(), 2u);
    EXPECT_FALSE(b->IsChecked());
    EXPECT_NE(b->GetState(), kvwButton::kDown);

    // Press() and Release() return whether they changed the state, so a repeated call returns
    // false.
    EXPECT_TRUE(b->Press());
    EXPECT_TRUE(b->IsChecked());
    EXPECT_FALSE(b->Press());
    EXPECT_TRUE(b->Release());
    EXPECT_FALSE(b->IsChecked());
    EXPECT_FALSE(b->Release());
    EXPECT_EQ(f.commands.Count(), 2u); // Press and Release send nothing
}

TEST(KvwRadioButton, GroupKeepsOneDownAndSendsOneCommandPerChange)
{
    ButtonFixture f;
    // The box is a hidden window that holds the group together. A button joins by naming it as the
    // last constructor argument, and GetButtons() keeps the order of creation.
    auto* box = new kvwRadioButtonBox(f.panel, 6002);
    EXPECT_FALSE(box->IsShown());
    auto* record =
        f.Make(new kvwRadioButton(f.panel, 6005, wxPoint(0, 0), wxSize(46, 30), kBlue, nullptr, nullptr, nullptr, box));
    auto* pause = f.Make(
        new kvwRadioButton(f.panel, 6004, wxPoint(50, 0), wxSize(47, 30), kBlue, nullptr, nullptr, nullptr, box));
    auto* stop = f.Make(
        new kvwRadioButton(f.panel, 6003, wxPoint(100, 0), wxSize(45, 30), kBlue, nullptr, nullptr, nullptr, box));
    ASSERT_EQ(box->GetButtons(), (std::vector<kvwRadioButton*>{record, pause, stop}));
    // Reads the buttons anew at each call, in the order record, pause, stop.
    auto checked = [&] { return std::vector<bool>{record->IsChecked(), pause->IsChecked(), stop->IsChecked()}; };

    // Select() goes by the button's id, not by its position: 6003 is the last one added.
    box->Select(6003);
    EXPECT_EQ(checked(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(f.commands.Count(), 0u); // selecting sends nothing

    // The click checks record and thereby releases stop. Only the clicked button sends a command,
    // so a change gives one command and not two.
    Click(record, {4, 4});
    EXPECT_EQ(checked(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(stop->GetState(), kvwButton::kNormal);
    EXPECT_EQ(record->GetState(), kvwButton::kDown);
    ASSERT_EQ(f.commands.Count(), 1u);
    EXPECT_EQ(f.commands.Last().id, 6005);

    Click(record, {4, 4}); // the checked one: nothing
    SendMouse(record, wxEVT_LEAVE_WINDOW, {60, 4});
    EXPECT_EQ(f.commands.Count(), 1u);
    EXPECT_EQ(record->GetState(), kvwButton::kDown);

    box->Select(12345); // no such button: nothing changes
    EXPECT_EQ(checked(), (std::vector<bool>{true, false, false}));

    // An inactive button cannot take over the selection, so record stays checked.
    pause->Deactivate();
    Click(pause, {4, 4});
    EXPECT_EQ(f.commands.Count(), 1u);
    EXPECT_EQ(checked(), (std::vector<bool>{true, false, false}));
}

TEST(KvwRadioButton, ButtonsAndBoxMayBeDestroyedInAnyOrder)
{
    ButtonFixture f;
    auto* box = new kvwRadioButtonBox(f.panel, 1);
    // The buttons are not waited for yet, because membership in the box does not depend on
    // painting.
    auto* first = new kvwRadioButton(f.panel, 2, wxPoint(0, 0), wxDefaultSize, kBlue, nullptr, nullptr, nullptr, box);
    auto* second = new kvwRadioButton(f.panel, 3, wxPoint(40, 0), wxDefaultSize, kBlue, nullptr, nullptr, nullptr, box);
    // A destroyed button has to leave the box's list, or the Select() below would reach a deleted
    // window.
    first->Destroy();
    ASSERT_EQ(box->GetButtons().size(), 1u);
    box->Select(3);
    EXPECT_TRUE(second->IsChecked());
    // In the other direction the box clears the pointers its buttons hold to it; `second` lives on
    // without a group.
    box->Destroy();
    EXPECT_EQ(second->GetBox(), nullptr);
    f.Make(second);
    Click(second, {4, 4}); // checked already: nothing, and no dangling box
    // Without a box the button can still be released by hand, and the next click checks it again.
    // That click sends the only command of this test.
    second->Release();
    Click(second, {4, 4});
    EXPECT_TRUE(second->IsChecked());
    EXPECT_EQ(f.commands.Count(), 1u);
}

TEST(KvwSeparator, DrawsItsGroove)
{
    ButtonFixture f;
    auto* separator = f.Make(new kvwSeparator(f.panel, wxID_ANY, wxPoint(0, 0), wxSize(8, 32)));
    const wxBitmap& bitmap = separator->GetBuffer();
    // The groove is a light line at x 4, half the width of 8, with a darker line to its right.
    EXPECT_EQ(PixelAt(bitmap, 4, 10), wxColour(192, 192, 192));
    EXPECT_EQ(PixelAt(bitmap, 5, 10), wxColour(100, 100, 100));
    // The background follows the desktop theme, so it is compared with the system colour and not
    // with a fixed value.
    EXPECT_EQ(PixelAt(bitmap, 1, 10), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    SendMouse(separator, wxEVT_ENTER_WINDOW, {4, 4}); // no hover look
    // At (1, 0) a hovered button without a hover picture would show its white edge.
    EXPECT_EQ(PixelAt(separator->GetBuffer(), 1, 0), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
}

// Through the X server: a real click sends one command, a press dragged off does not.
TEST(KvwButton, RealMouseClicks)
{
    ButtonFixture f;
    auto* button = f.Make(new kvwButton(f.panel, 77, wxPoint(20, 20), wxDefaultSize, kBlue));
    // The simulated pointer acts on whatever window is on top at its position, so the frame has to
    // be in front.
    f.frame->Raise();
    wxUIActionSimulator mouse;
    // The simulator works in screen coordinates, hence the conversion.
    mouse.MouseMove(button->ClientToScreen(wxPoint(10, 10)));
    // Events come back from the X server with a delay, so each step waits for its effect before
    // the next one builds on it.
    ASSERT_TRUE(WaitUntil([&] { return button->GetState() == kvwButton::kHover; }));
    mouse.MouseClick();
    ASSERT_TRUE(WaitUntil([&] { return f.commands.Count() == 1; }));
    EXPECT_EQ(f.commands.Last().id, 77);

    mouse.MouseDown();
    ASSERT_TRUE(WaitUntil([&] { return button->GetState() == kvwButton::kDown; }));
    // The button starts at x 20 on the panel, so -15 is panel x 5: off the button but still inside
    // the window.
    mouse.MouseMove(button->ClientToScreen(wxPoint(-15, 10)));
    mouse.MouseUp();
    ASSERT_TRUE(WaitUntil([&] { return button->GetState() == kvwButton::kNormal; }));
    EXPECT_EQ(f.commands.Count(), 1u);
}
