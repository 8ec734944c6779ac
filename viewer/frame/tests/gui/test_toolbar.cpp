// The standard view tool bar: which tools each flag word brings, the radio
// groups' events and modes.
#include "libqvxcommon/gui/kvwButton.h"
#include "libqvxcommon/gui/kvwRadioButton.h"
#include "libqvxcommon/gui/kvwSeparator.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "viewer/frame/gui/QvxToolbar.h"

#include <gtest/gtest.h>
#include <wx/sizer.h>

#include <vector>

using namespace qvx::app;
using namespace qvx::guitest;

namespace {

// The tool ids of a bar from left to right (0 for a separator).
std::vector<int> ToolIds(QvxToolbar* bar)
{
    // Children come in creation order, which need not be the order on screen, so each one is
    // paired with its x position. Sorting the pairs compares x first and the number second, which
    // matters only if two tools share an x.
    std::vector<std::pair<int, int>> placed;
    for (wxWindow* child : bar->GetChildren()) {
        if (!child->IsShown())
            continue; // the radio boxes
        // A separator's own id is replaced by 0, so the expected lists can mark the gaps without
        // knowing what ids the separators were given.
        placed.emplace_back(child->GetPosition().x, dynamic_cast<kvwSeparator*>(child) ? 0 : child->GetId());
    }
    std::sort(placed.begin(), placed.end());
    std::vector<int> ids;
    for (const auto& [x, id] : placed)
        ids.push_back(id);
    return ids;
}

// Gives null when the bar has no window with this id, or has one that isn't a kvwButton. Most
// callers dereference the result unchecked, so ask only for ids that the bar's flag word brings.
kvwButton* Tool(QvxToolbar* bar, int id)
{
    return dynamic_cast<kvwButton*>(bar->FindWindow(id));
}

} // namespace

TEST(QvxToolbar, EachViewsFlagWordBringsItsTools)
{
    struct Case {
        const char* view;
        std::uint32_t flags;
        std::vector<int> ids;
    };
    // Compare rows to see what a bit does: 0x8001 gives 5006 and 5105, and 0x8003, with bit 0x0002
    // added, also gives 1006, 1005 and 1007. Tool 5006 is in each row, whatever the flags. The ids
    // stand in screen order, so moving a tool within the bar breaks its row too.
    const Case cases[] = {
        {"data view",
         0xC317,
         {5006, 0, 1006, 1005, 1007, 0, 1001, 1003, 1002, 0, 5002, 0, 5105, 0, 5035, 0, 5125, 0, 5042}},
        {"event view", 0x8393, {5006, 0, 1006, 1005, 1007, 0, 5002, 0, 5105, 0, 5107, 5106, 0, 5035, 0, 5125}},
        {"protocol view", 0x8217, {5006, 0, 1006, 1005, 1007, 0, 1001, 1003, 1002, 0, 5002, 0, 5105, 0, 5125}},
        {"signal view",
         0x8C73,
         {5006, 0, 1006, 1005, 1007, 0, 5002, 0, 5105, 0, 1009, 1010, 0, 5138, 5137, 0, 5007, 5008}},
        {"LED tester", 0x8003, {5006, 0, 1006, 1005, 1007, 0, 5105}},
        {"switch editor", 0x8001, {5006, 0, 5105}},
        {"undo alone", 0x0400, {5006, 0, 5007, 5008}},
        {"remove alone", 0x2000, {5006, 0, 5033, 5031}},
        {"properties", 0x0008, {5006, 0, 5041}},
    };
    TestFrame frame("tool bars", wxSize(760, 420));
    auto* column = new wxBoxSizer(wxVERTICAL);
    std::vector<QvxToolbar*> bars;
    for (const auto& c : cases) {
        bars.push_back(new QvxToolbar(frame.Get(), wxID_ANY, c.flags));
        column->Add(bars.back(), 0, wxBOTTOM, 4);
    }
    frame->SetSizer(column);
    // The layout has to run before the comparison, since ToolIds reads the tools' positions.
    frame.Layout();
    for (std::size_t i = 0; i < bars.size(); ++i) {
        // bars and cases share their index: bar i was built from the flags of row i.
        EXPECT_EQ(ToolIds(bars[i]), cases[i].ids) << cases[i].view;
        EXPECT_EQ(bars[i]->GetFlags(), cases[i].flags);
    }
    // Tooltips are set on every tool.
    ASSERT_NE(Tool(bars[0], 5006)->GetToolTip(), nullptr);
    EXPECT_EQ(Tool(bars[0], 5006)->GetToolTipText(), "Save settings and close window");
    EXPECT_EQ(Tool(bars[0], 1007)->GetToolTipText(), "Synchronize current view with other clients");
    CaptureScreen("qvx-toolbars");
}

TEST(QvxToolbar, RadioGroupsSendTheirNumberOnceAndSetModesSendsNothing)
{
    TestFrame frame("radio groups", wxSize(420, 60));
    // This is the data view's word 0xC317 with bit 0x0020 added, which brings the group holding
    // tool 1010.
    auto* bar = new QvxToolbar(frame.Get(), wxID_ANY, 0xC337); // sync, view and tool groups
    frame.Layout();
    std::vector<int> syncNumbers, viewNumbers, integers, tools;
    // The handlers sit on the frame, not on the bar, so the test also shows that the events travel
    // up to the parent window.
    frame->Bind(wxEVT_TOOLBAR_SYNC, [&](wxQvxToolbarEvent& e) { syncNumbers.push_back(e.syncNumber); });
    frame->Bind(wxEVT_TOOLBAR_VIEW, [&](wxQvxToolbarEvent& e) {
        viewNumbers.push_back(e.viewNumber);
        integers.push_back(e.GetInt());
    });
    frame->Bind(wxEVT_TOOLBAR_TOOL, [&](wxQvxToolbarEvent& e) { tools.push_back(e.GetInt()); });

    // The first argument is the sync number and the second the view number. Sync 1 presses 1006
    // and view 0 presses 1001.
    bar->SetModes(1, 0);
    EXPECT_TRUE(Tool(bar, 1006)->IsDown());
    EXPECT_TRUE(Tool(bar, 1001)->IsDown());
    EXPECT_FALSE(Tool(bar, 1003)->IsDown());
    EXPECT_TRUE(syncNumbers.empty() && viewNumbers.empty()) << "SetModes sends nothing";

    Click(Tool(bar, 1006)); // already chosen
    EXPECT_TRUE(syncNumbers.empty());
    Click(Tool(bar, 1007));
    Click(Tool(bar, 1005));
    // The number sent is the tool's mode, not its place in the row: the bar shows 1006, 1005,
    // 1007, yet 1005 sends 0, 1006 stands for 1 and 1007 sends 2.
    EXPECT_EQ(syncNumbers, (std::vector<int>{2, 0}));
    EXPECT_TRUE(Tool(bar, 1005)->IsDown());
    EXPECT_FALSE(Tool(bar, 1007)->IsDown());
    Click(Tool(bar, 1002));
    Click(Tool(bar, 1003));
    // The same holds here: 1003 stands before 1002 on the bar, but 1002 sends 1 and 1003 sends 2.
    EXPECT_EQ(viewNumbers, (std::vector<int>{1, 2}));
    EXPECT_EQ(integers, viewNumbers) << "the number in the command integer too";
    Click(Tool(bar, 1010));
    EXPECT_EQ(tools, (std::vector<int>{1}));
}

TEST(QvxToolbar, ModesOfGroupsTheBarLacksAreSkippedAndPlainToolsSendTheirIds)
{
    TestFrame frame("event view bar", wxSize(420, 60));
    auto* bar = new QvxToolbar(frame.Get(), wxID_ANY, 0x8393);
    frame.Layout();
    // Sync 2 must still press 1007 although view 1, which would be tool 1002, has no button here.
    bar->SetModes(2, 1); // no view group on this bar
    EXPECT_TRUE(Tool(bar, 1007)->IsDown());
    EXPECT_EQ(bar->FindWindow(1002), nullptr);

    // Tools outside the radio groups send an ordinary menu command with their own id, so a frame
    // can handle a tool and a menu entry with one handler.
    CommandRecorder commands(frame.Get(), wxEVT_MENU);
    for (int id : {5006, 5002, 5105, 5107, 5106, 5035, 5125})
        Click(Tool(bar, id));
    std::vector<int> ids;
    for (const auto& c : commands.Commands())
        ids.push_back(c.id);
    EXPECT_EQ(ids, (std::vector<int>{5006, 5002, 5105, 5107, 5106, 5035, 5125}));

    // The result tells whether the bar has a tool with that id.
    EXPECT_FALSE(bar->SetToolTip(9999, "nothing"));
    EXPECT_TRUE(bar->SetToolTip(5035, "Find a pattern"));
    EXPECT_EQ(Tool(bar, 5035)->GetToolTipText(), "Find a pattern");
    bar->EnableTool(5125, false);
    EXPECT_FALSE(Tool(bar, 5125)->IsActive());
    // Emptying the recorder drops the seven earlier clicks, 5125 among them, so the count below
    // covers only the click on the disabled tool.
    commands.Clear();
    Click(Tool(bar, 5125));
    EXPECT_EQ(commands.Count(), 0u) << "a disabled tool sends nothing";
    bar->EnableTool(9999, false); // no such tool: nothing happens
}
