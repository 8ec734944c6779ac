// A demonstration window with every kvw control in each of its states, captured
// from the screen so that a reviewer can check how they are drawn.

#include "libqvxcommon/gui/kvwButton.h"
#include "libqvxcommon/gui/kvwCheckButton.h"
#include "libqvxcommon/gui/kvwRadioButton.h"
#include "libqvxcommon/gui/kvwSeparator.h"
#include "libqvxcommon/gui/kvwTextEntry.h"
#include "libqvxcommon/gui/kvwToolbar.h"
#include "libqvxcommon/gui/pictures/kvwDemoPictures.xpm.h"
#include "libqvxcommon/testing/GuiTest.h"

#include <gtest/gtest.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <filesystem>
#include <vector>

using namespace qvx::guitest;

namespace {

// Builds one frame with three tool bars and two text entries, brings chosen buttons into their
// hover, pressed and disabled states and saves a capture of the screen. The test calls BuildBar
// once for each background style; it fills a bar, sets the pressed and disabled states and hands
// the tools back in a list. The test waits until all tools in that list are rendered, sends the
// hover events, lets the windows settle and then captures. The assertions cover rendering, the
// hover state and the size of the capture file, not how the controls look.
#define KVW_PICTURES(shape)                                                                                            \
    kvw_demo_##shape##_normal_xpm, kvw_demo_##shape##_hover_xpm, kvw_demo_##shape##_pressed_xpm,                       \
        kvw_demo_##shape##_disabled_xpm

// One tool bar of the demonstration: record buttons as a radio group, a
// separator, push buttons in every state, a check button and labelled buttons.
kvwToolbar* BuildBar(wxWindow* parent, int style, std::vector<kvwButton*>& buttons)
{
    // The bar belongs to its parent window and the buttons to the bar, so nothing is deleted here,
    // and the pointers in buttons hold only while the frame lives.
    auto* bar = new kvwToolbar(parent, wxID_ANY);
    // Style 0 gets the gradient alone, style 1 a tile as well as the gradient, and style 2
    // neither. Where both are set, the tile is what shows.
    if (style == 1)
        bar->SetBackgroundImage(kvw_demo_tile_xpm);
    bar->SetGradient(style != 2);
    // Returns the tool so that a state can be chained onto the call. Separators pass through here
    // too, as kvwButton pointers, so the caller's wait for rendering includes them.
    auto add = [&](kvwButton* b) {
        bar->AddTool(b);
        buttons.push_back(b);
        return b;
    };
    auto* box = new kvwRadioButtonBox(bar, 100);
    // KVW_PICTURES(record) becomes four arguments, the normal, hover, pressed and disabled
    // pictures in that order, with the group following them.
    add(new kvwRadioButton(bar, 101, wxDefaultPosition, wxSize(32, 32), KVW_PICTURES(record), box));
    add(new kvwRadioButton(bar, 102, wxDefaultPosition, wxSize(32, 32), KVW_PICTURES(pause), box));
    add(new kvwRadioButton(bar, 103, wxDefaultPosition, wxSize(32, 32), KVW_PICTURES(stop), box));
    box->Select(101);
    add(new kvwSeparator(bar, wxID_ANY, wxDefaultPosition, wxSize(8, 32)));
    // normal, hover, pressed, disabled: full picture sets
    add(new kvwButton(bar, 110, wxDefaultPosition, wxSize(32, 32), KVW_PICTURES(stop)));
    // Starts out the same as 110. The test looks for the identifiers 111 and 121 to hover them, so
    // they must stay in step with its loop.
    add(new kvwButton(bar, 111, wxDefaultPosition, wxSize(32, 32), KVW_PICTURES(stop)));
    add(new kvwButton(bar, 112, wxDefaultPosition, wxSize(32, 32), KVW_PICTURES(stop)))->Press();
    add(new kvwButton(bar, 113, wxDefaultPosition, wxSize(32, 32), KVW_PICTURES(stop)))->Deactivate();
    add(new kvwSeparator(bar, wxID_ANY, wxDefaultPosition, wxSize(8, 32)));
    // only a normal picture: hover and pressed draw frames around it
    add(new kvwButton(bar, 120, wxDefaultPosition, wxSize(32, 32), kvw_demo_pause_normal_xpm));
    add(new kvwButton(bar, 121, wxDefaultPosition, wxSize(32, 32), kvw_demo_pause_normal_xpm));
    add(new kvwButton(bar, 122, wxDefaultPosition, wxSize(32, 32), kvw_demo_pause_normal_xpm))->Press();
    add(new kvwCheckButton(bar, 123, wxDefaultPosition, wxSize(32, 32), KVW_PICTURES(record)))->Press();
    add(new kvwSeparator(bar, wxID_ANY, wxDefaultPosition, wxSize(8, 32)));
    auto* view = new kvwButton(bar, 130, wxDefaultPosition, wxSize(52, 40), KVW_PICTURES(view));
    view->SetLabel("Data");
    add(view);
    auto* off = new kvwButton(bar, 131, wxDefaultPosition, wxSize(52, 40), KVW_PICTURES(view));
    off->SetLabel("Signal");
    off->Deactivate();
    add(off);
    auto* pressed = new kvwButton(bar, 132, wxDefaultPosition, wxSize(52, 40), KVW_PICTURES(view));
    pressed->SetLabel("Events");
    pressed->Press();
    add(pressed);
    // The bar grows as tools are added, so this comes after the last one.
    bar->Redraw();
    return bar;
}

} // namespace

TEST(KvwDemo, EveryControlInEachStateIsCaptured)
{
    TestFrame frame("kvw controls", wxSize(760, 420));
    auto* panel = new wxPanel(frame.Get());
    auto* column = new wxBoxSizer(wxVERTICAL);
    const char* titles[] = {
        "Shaded band (gradient), transparent buttons:", "Tiled picture, transparent buttons:", "Plain button face:"};
    std::vector<kvwButton*> buttons;
    for (int style = 0; style < 3; ++style) {
        column->Add(new wxStaticText(panel, wxID_ANY, titles[style]), 0, wxLEFT | wxTOP, 6);
        std::vector<kvwButton*> barButtons;
        kvwToolbar* bar = BuildBar(panel, style, barButtons);
        column->Add(bar, 0, wxEXPAND | wxALL, 4);
        // BuildBar adds 17 tools to a bar, separators included, so 51 are pooled here for one wait
        // and one hover loop.
        buttons.insert(buttons.end(), barButtons.begin(), barButtons.end());
    }
    column->Add(new wxStaticText(panel, wxID_ANY, "Text entries (signal-name pattern, numbers):"), 0, wxLEFT | wxTOP,
                6);
    auto* entries = new wxBoxSizer(wxHORIZONTAL);
    auto* name = new kvwTextEntry(panel, 1, "TxD_A", wxDefaultPosition, wxSize(120, -1), wxTE_PROCESS_ENTER);
    name->SetPattern("^([a-zA-Z0-9_:.']{0,7})$");
    auto* number = new kvwTextEntry(panel, 2, "115200", wxDefaultPosition, wxSize(120, -1));
    number->SetPattern("^[0-9]*$");
    entries->Add(name, 0, wxALL, 4);
    entries->Add(number, 0, wxALL, 4);
    column->Add(entries);
    panel->SetSizer(column);
    // The arrow reaches the wx window, the dot the TestFrame, whose own Layout also waits until
    // the window manager has shown the frame.
    frame->Layout();
    frame.Layout();
    // Hover the second button of each group (by event, as the pointer would).
    ASSERT_TRUE(WaitUntil([&] {
        for (kvwButton* b : buttons)
            if (!b->IsRendered())
                return false;
        return true;
    }));
    // The identifiers repeat in each bar, so six buttons end up hovered at once, which a single
    // real pointer could not do.
    for (kvwButton* b : buttons) {
        if (b->GetId() == 111 || b->GetId() == 121) {
            Hover(b, wxPoint(3, 3));
            EXPECT_EQ(b->GetState(), kvwButton::kHover);
        }
    }
    SettleWindows();

    const std::string path = CaptureScreen("kvw_controls");
    // Stops the test here, because file_size throws when the path names no file.
    ASSERT_FALSE(path.empty());
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
}
