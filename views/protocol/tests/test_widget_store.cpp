// The reduced table widgets: what each kind of value becomes in the store, and the
// settings file beside the project.

#include "libqvxcommon/testing/TempFolder.h"
#include "views/protocol/core/Telegram.h"
#include "views/protocol/core/TemplateRenderer.h"
#include "views/protocol/core/WidgetStore.h"
#include "views/protocol/tests/ProtocolFixtures.h"

#include <gtest/gtest.h>

using namespace qvx::protocol;
using namespace qvx::protocol::testing;
using qvx::app::SharedValue;

namespace {

// Wraps the body in a Lua function out(), calls it for a telegram of one event and returns the
// texts of the boxes it made. The renderer lives for one call only, so what a later call still
// finds in widgets has come through WidgetStore().
std::string RunOut(const std::string& body)
{
    VectorEventSource events(MakeEvents({{'A', 1, 'a'}}));
    SequenceList list;
    list.entries = {{0, 0}};
    TemplateRenderer renderer;
    EXPECT_EQ(renderer.Load("function out() " + body + " end"), TemplateRenderer::kLoaded) << renderer.GetError();
    const Telegram t(events, 0, 0, 1, 0);
    EXPECT_TRUE(renderer.CallOut(t, Telegram(), list, events, false, "")) << renderer.GetError();
    return BoxTexts(renderer.GetBoxes());
}

TEST(WidgetStore, ValuesKeepTheirKind)
{
    // The store outlives a single test, so it is emptied before and after use.
    WidgetStore().Clear();
    // In Lua 2^40 is a float and stays one after // 1. The last assignment sets i to nil, yet i is
    // expected below as an integer: nil does not remove the stored 42.
    RunOut("widgets.b = false widgets.i = 42 widgets.big = 2^40 // 1 widgets.d = 2.5 widgets.digits = '42' "
           "widgets.text = 'abc' widgets[7] = 1 widgets.t = {} widgets.f = print widgets.i = nil");
    struct Case {
        const char* key;
        SharedValue::Kind kind;
    };
    // '42' in quotes stays text although it looks like a number, and the numeric key 7 is found
    // under the text "7".
    const Case cases[] = {
        {"b", SharedValue::Boolean}, {"i", SharedValue::Integer},   {"big", SharedValue::Double},
        {"d", SharedValue::Double},  {"digits", SharedValue::Text}, {"text", SharedValue::Text},
        {"7", SharedValue::Integer},
    };
    for (const Case& c : cases) {
        SharedValue v;
        ASSERT_TRUE(WidgetStore().Get(c.key, v)) << c.key;
        EXPECT_EQ(v.kind, c.kind) << c.key;
    }
    SharedValue v;
    // Tables and functions have no kind in the store, so assigning them leaves no entry.
    EXPECT_FALSE(WidgetStore().Get("t", v));
    EXPECT_FALSE(WidgetStore().Get("f", v));
    ASSERT_TRUE(WidgetStore().Get("big", v));
    // The low 32 bits of 2^40 are all zero, so a truncated value would read 0 here.
    EXPECT_EQ(v.doubleValue, 1099511627776.0); // not its low 32 bits
    // Read back through the table, in any state of the process; shared never sees it.
    EXPECT_EQ(RunOut("box.text{text = tostring(widgets.i) .. ' ' .. widgets.digits .. ' ' .. tostring(widgets.b)"
                     " .. ' ' .. tostring(shared.get('i')) .. ' ' .. tostring(widgets.SaveSettings ~= nil)}"),
              "42 42 false nil true");
    WidgetStore().Clear();
}

TEST(WidgetStore, SettingsFileBesideTheProject)
{
    qvx::testsupport::TempFolder folder;
    // The project's folder and extension are dropped; only its base name "My Project" goes into
    // the settings path. An empty folder gives an empty path.
    EXPECT_EQ(BuildWidgetStorePath(folder.Path(), "/home/u/My Project.qvxprj"),
              folder.Path() + "/ProtocolView/My Project.qvxini");
    EXPECT_EQ(BuildWidgetStorePath("", "x"), "");
    WidgetStore().Clear();
    SetWidgetStorePath("");
    // With no path set, loading reports false to the script instead of raising an error, which
    // would fail CallOut in RunOut.
    EXPECT_EQ(RunOut("box.text{text = tostring(widgets.LoadSettings())}"), "false");
    SetWidgetStorePath(folder.Path() + "/settings.qvxini");
    // Lua sees 'a\nb', so the name holds a real line break that has to survive the file.
    EXPECT_EQ(RunOut("widgets.baud = 9600 widgets.name = 'a\\nb' box.text{text = tostring(widgets.SaveSettings())}"),
              "true");
    // Emptied so that the values read next can only come from the file.
    WidgetStore().Clear();
    EXPECT_EQ(RunOut("box.text{text = tostring(widgets.LoadSettings()) .. widgets.baud .. widgets.name}"),
              "true9600a\nb");
    // The missing folders are not created, so saving reports false.
    SetWidgetStorePath(folder.Path() + "/no/such/folder/x.qvxini");
    EXPECT_EQ(RunOut("box.text{text = tostring(widgets.SaveSettings())}"), "false");
    // The path is kept between calls like the store, so it is reset for the tests that follow.
    SetWidgetStorePath("");
    WidgetStore().Clear();
}

TEST(Telegram, BuildsOneInputAndFindsTheLineExtent)
{
    // Line 4 (A's direction line) goes active before the telegram and idle after it.
    constexpr std::uint16_t idle = 0x0000; // line 4 not valid
    constexpr std::uint16_t active = 0x1010;
    VectorEventSource events(MakeEvents({{'L', 100, idle},
                                         {'L', 200, active},
                                         {'A', 300, 'a'},
                                         {'B', 350, 'x'},
                                         {'A', 400, 'b', 3},
                                         {'L', 600, idle},
                                         {'A', 900, 'c'}}));
    // The range 2 to 4 includes both ends; the B event at index 3 lies inside it but is left out,
    // which leaves "ab".
    const Telegram t(events, 2, 4, 1, 0);
    EXPECT_EQ(t.Size(), 2u);
    EXPECT_EQ(t.String(), "ab");
    EXPECT_TRUE(t.IsBreak(1));
    // An index past the last byte gives -1 rather than failing.
    EXPECT_EQ(t.Data(2), -1);
    EXPECT_EQ(t.Time(5), -1.0);
    EXPECT_DOUBLE_EQ(t.LineStart(), 200e-9);
    EXPECT_DOUBLE_EQ(t.LineEnd(), 600e-9);
    // Without a character time the shown length is the line's extent: 600 - 200 = 400 ns.
    EXPECT_DOUBLE_EQ(t.ShownLengthSeconds(), 400e-9);
    // With a character time: from the first event to the last one's end.
    const Telegram timed(events, 2, 4, 1, 1e-7);
    // The last event starts at 400 ns and lasts 100 ns, so the length is 400 + 100 - 300 = 200 ns.
    EXPECT_DOUBLE_EQ(timed.ShownLengthSeconds(), 200e-9);
    // Past the end of the record the telegram keeps what it read.
    const Telegram cut(events, 6, 100, 2, 0);
    EXPECT_EQ(cut.String(), "c");
}

} // namespace
