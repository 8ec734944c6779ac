// The frame's decisions without a window: hints, title, log lines, placement,
// wheel, file names of the autosave and the instance lock, message size, the
// palette's parts and the console's keys.
#include "switch/core/ConsoleRules.h"
#include "switch/core/FrameRules.h"
#include "switch/core/PaletteRules.h"
#include "switch/model/DataDecals.h"
#include "switch/model/DecalHandlers.h"
#include "switch/model/LineDecals.h"
#include "switch/model/LineLabelTable.h"
#include "switch/model/ModelState.h"

#include <gtest/gtest.h>

namespace qvx::app::sw {
namespace {

TEST(FrameRules, EachStateHasItsHintAndTheLineStatesShowTheirHotSpots)
{
    struct Case {
        int state;
        const char* hint;
        // An empty optional and {false, false} mean different things: AppFrame::OnTick leaves the
        // display flags alone for the first, and turns both kinds of hot spot off for the second.
        std::optional<std::pair<bool, bool>> spots; // outputs, inputs
    };
    const Case cases[] = {
        {1, "Leftclick to select/move decal", std::nullopt},
        {2, "Leftclick decal connector to start new connection", std::pair{false, false}},
        {3, "Finish line by LeftClick an Output connector, LeftClick adds a node, ESC removes last segment",
         std::pair{true, false}},
        {4, "Finish line by LeftClick a Input connector, LeftClick adds a node, ESC removes last segment",
         std::pair{false, true}},
        {5, "LeftClick decal for execution (switch or input data)", std::nullopt},
        {6, "Select decals by press left and move mouse", std::nullopt},
        {0, "", std::nullopt},
        {7, "", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(StatusHintFor(c.state), c.hint) << c.state;
        const auto spots = HotSpotsFor(c.state);
        // Ends the test on a mismatch, because the block below dereferences c.spots and may do so
        // only when both sides hold a value.
        ASSERT_EQ(spots.has_value(), c.spots.has_value()) << c.state;
        if (spots) {
            EXPECT_EQ(spots->outputs, c.spots->first) << c.state;
            EXPECT_EQ(spots->inputs, c.spots->second) << c.state;
        }
    }
}

TEST(FrameRules, TitleCarriesTheFileAndAStarWhileModified)
{
    EXPECT_EQ(BuildTitle("QVX1", " - Switch Editor - ", "a.qvxdrw"), "QVX1 - Switch Editor - a.qvxdrw");
    // OnTick passes the title already on display back through MarkModified, so the mark must not
    // pile up: "*T" stays "*T" while modified and loses its star once saved.
    const std::tuple<const char*, bool, const char*> cases[] = {
        {"T", true, "*T"}, {"*T", true, "*T"}, {"*T", false, "T"}, {"T", false, "T"}, {"", true, "*"},
    };
    for (const auto& [title, modified, expected] : cases)
        EXPECT_EQ(MarkModified(title, modified), expected) << title << modified;
}

TEST(FrameRules, LogLinesAreNumberedFromOneInFourDigitsAndGrowPastThem)
{
    EXPECT_EQ(LogLineText(1, "start"), "0001 : start");
    EXPECT_EQ(LogLineText(9999, "x"), "9999 : x");
    EXPECT_EQ(LogLineText(10000, "x"), "10000 : x");
}

TEST(FrameRules, NewPartsGoNearTheTopLeftOfTheViewOnTheGrid)
{
    // Expected is the origin plus 20, rounded down to a multiple of the spacing 10. For 105 that
    // is 125, then 120; for -25 it is -5, then -10. Truncating toward zero would give 0 for the
    // latter.
    const std::pair<Point, Point> cases[] = {
        {{0, 0}, {20, 20}},
        {{105, 7}, {120, 20}},
        {{-25, -5}, {-10, 10}},
        {{-35, 0}, {-20, 20}},
    };
    for (const auto& [origin, expected] : cases)
        EXPECT_EQ(NewDecalPosition(origin, 10), expected) << origin.x << "," << origin.y;
}

TEST(FrameRules, SmoothWheelDeltasAddUpToWholeNotches)
{
    // The same object serves the calls below, since it carries the unused part of a notch from one
    // to the next. Twelve deltas of 10 make 120, one notch, worth 10 pixels, and leave no
    // remainder for the following line.
    WheelScroll wheel;
    int pixels = 0;
    for (int i = 0; i < 12; ++i)
        pixels += wheel.Add(10, 120); // smooth scrolling: small deltas, each below a notch
    EXPECT_EQ(pixels, 10);
    EXPECT_EQ(wheel.Add(240, 120), 20);
    // Half a notch moves nothing but is kept; the second half completes it and gives the -10 of
    // the next line.
    EXPECT_EQ(wheel.Add(-60, 120), 0);
    EXPECT_EQ(wheel.Add(-60, 120), -10);
    EXPECT_EQ(wheel.Add(120, 0), 0) << "no delta: no scrolling, no division by zero";
    // The arguments are position, total and shown length. The upper end is total minus shown, 1000
    // - 300 = 700, and content shorter than the window (200 in 300) stays at 0.
    EXPECT_EQ(ClampScrollPosition(-10, 1000, 300), 0);
    EXPECT_EQ(ClampScrollPosition(800, 1000, 300), 700);
    EXPECT_EQ(ClampScrollPosition(50, 200, 300), 0);
}

TEST(FrameRules, AutosaveAndLockNamesAreSafeFileNamesPerAnalyzer)
{
    // Replacement works on bytes, one underscore for one refused byte: "../" becomes three, and
    // the two-byte UTF-8 letter becomes two. An empty serial gets a word of its own so that the
    // file and lock names still have a distinct part.
    const std::pair<const char*, const char*> serials[] = {
        {"QVX00042", "QVX00042"}, {"../etc/x", "___etc_x"}, {"", "unknown"}, {"A B\n", "A_B_"}, {"\xc3\xa9", "__"},
    };
    for (const auto& [serial, safe] : serials) {
        EXPECT_EQ(AutosavePath("/home/u/data", serial), std::string("/home/u/data/.autosave-") + safe + ".qvxdrw");
        EXPECT_EQ(InstanceName(serial), std::string("qvx_switch-") + safe);
    }
    // A folder that already ends in a slash gets no second one.
    EXPECT_EQ(AutosavePath("/d/", "S1"), "/d/.autosave-S1.qvxdrw");
}

TEST(FrameRules, MessagesBeyondTheServersLimitAreRefused)
{
    const std::string program = "qvx_switch";
    EXPECT_TRUE(FitsServerMessage(10, 1234, program, ""));
    EXPECT_TRUE(FitsServerMessage(10, 1234, program, std::string(60000, 'U')));
    EXPECT_FALSE(FitsServerMessage(10, 1234, program, std::string(kServerMessageLimit, 'U')));
    // The header counts too: the largest text that fits is below the limit.
    std::size_t fits = 0;
    // Tries the 64 lengths just below the limit and keeps the largest that fits. Had none fitted,
    // fits would still be 0 and the first expectation would fail; had the header been left out of
    // the sum, the limit minus 1 would fit and break the second.
    for (std::size_t n = kServerMessageLimit - 64; n < kServerMessageLimit; ++n)
        if (FitsServerMessage(10, 1234, program, std::string(n, 'U')))
            fits = n;
    EXPECT_GT(fits, kServerMessageLimit - 64);
    EXPECT_LT(fits, kServerMessageLimit - 1);
}

// Resets the model state before and after each test, because the offers and the line menus are
// asked without naming a circuit: what one test uses up would otherwise be missing in the next.
class PaletteTest : public ::testing::Test {
protected:
    PaletteTest()
    {
        ResetModelState();
        AddStandardHandlers(circuit);
    }
    ~PaletteTest() override
    {
        // Removing a part hands its channel back to the shared state, as the data part test shows,
        // so the parts go before the reset and not after it.
        circuit.ClearAll();
        ResetModelState();
    }
    Circuit circuit;
};

TEST_F(PaletteTest, DataPartsTakeChannelATheBAndThenNothing)
{
    // The output parts stay in the circuit while the input parts are made, so this also shows that
    // the two directions take their channels independently.
    for (const int id : {palette::kDataOut, palette::kDataIn}) {
        std::vector<std::string> made;
        for (int i = 0; i < 3; ++i) {
            auto part = MakePalettePart(id, circuit, {0, 0});
            made.push_back(part ? part->GetTypeKeyword() : "none");
            if (part)
                circuit.AddDecal(std::move(part));
        }
        if (id == palette::kDataOut) {
            EXPECT_EQ(made, (std::vector<std::string>{"RS232DATA", "RS232DATB", "none"}));
            EXPECT_FALSE(DataOutOffered());
        } else {
            EXPECT_EQ(made, (std::vector<std::string>{"RS232DINA", "RS232DINB", "none"}));
            EXPECT_FALSE(DataInOffered());
        }
    }
    // A refused part uses no name.
    EXPECT_EQ(circuit.NewDecalName(), "P5");
    circuit.RemoveDecal(circuit.FindDecalByType("RS232DATA"));
    EXPECT_TRUE(DataOutOffered());
    EXPECT_EQ(MakePalettePart(palette::kText, circuit, {0, 0}), nullptr) << "text parts need the dialog";
}

TEST_F(PaletteTest, LevelPartsAndTheirLogLines)
{
    const std::pair<int, const char*> cases[] = {
        {palette::kHigh, "Add part decal INPUT +5V"}, {palette::kLow, "Add part decal INPUT -5V"},
        {palette::kOff, "Add part decal INPUT Off"},  {palette::kInverter, "Add part decal DRIVER "},
        {palette::kSwitch, "Add part decal TOGGLE "}, {palette::kKey, "Add part decal TOGGLEBACK "},
    };
    for (const auto& [id, log] : cases) {
        // The part is not added to the circuit and is destroyed at the end of the round, so the
        // cases do not influence one another.
        auto part = MakePalettePart(id, circuit, {30, 40});
        ASSERT_NE(part, nullptr) << id;
        EXPECT_EQ(AddPartLogText(*part), log);
        EXPECT_EQ(part->GetPosition(), (Point{30, 40}));
    }
}

TEST_F(PaletteTest, LineMenusOfferTheFreeLinesByIndex)
{
    // Ids are a base plus the line's index: 6046 for inputs and 6054 for outputs. Index 2 is
    // therefore 6048 as input and 6056 as output, and 6062 lies one past the last of the eight
    // outputs.
    auto inputs = LineMenuEntries(false);
    ASSERT_EQ(inputs.size(), 8u);
    EXPECT_EQ(inputs[2].id, 6048); // RxD
    EXPECT_EQ(inputs[2].label, "rxd [A:3]");
    EXPECT_EQ(LineMenuEntries(true)[0].id, 6054);

    // The list was taken before the loop, so it keeps its eight entries while the lines behind
    // them are being used up.
    for (const auto& entry : inputs)
        circuit.AddDecal(MakeLinePart(entry.id, circuit, {0, 0}));
    EXPECT_TRUE(LineMenuEntries(false).empty()) << "all lines used: no menu";
    EXPECT_EQ(LineMenuEntries(true).size(), 8u) << "outputs are counted apart";
    EXPECT_EQ(MakeLinePart(6048, circuit, {0, 0}), nullptr) << "a line has one input part";
    EXPECT_EQ(MakeLinePart(6062, circuit, {0, 0}), nullptr);
    auto output = MakeLinePart(6056, circuit, {0, 0});
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->GetTypeKeyword(), "RS232OUTPUT");
    EXPECT_EQ(static_cast<wxPD_Input&>(*output).GetValue(), "RxD");
}

TEST(ConsoleRules, TheHexFilterTakesItsTwentyFourCharacters)
{
    int taken = 0;
    // Counting over 0x200 code points also catches characters wrongly taken beyond ASCII. The 24
    // are ten digits, twelve letters in both cases, the blank and the plus sign.
    for (wxUint32 c = 0; c < 0x200; ++c)
        taken += IsHexInputCharacter(wxUniChar(c)) ? 1 : 0;
    EXPECT_EQ(taken, 24);
    for (const char c : std::string("09AFaf +"))
        EXPECT_TRUE(IsHexInputCharacter(c)) << c;
    for (const char c : std::string("Ggx-$"))
        EXPECT_FALSE(IsHexInputCharacter(c)) << c;
}

TEST(ConsoleRules, DirectInputUsesTheUnicodeKeyAndRefusesWhatOneByteCannotCarry)
{
    struct Case {
        wxUint32 key;
        bool shift;
        std::optional<wxUint32> handed;
    };
    // Without shift a letter is handed over in lower case, also outside ASCII: 0xC9 becomes 0xE9.
    // 0xD7 is the multiplication sign and has no lower case; adding 0x20 blindly would turn it
    // into 0xF7. Values above 0xFF do not fit one byte and are refused, as is 0, a key without a
    // character.
    const Case cases[] = {
        {'A', false, 'a'},
        {'A', true, 'A'},
        {'a', false, 'a'},
        {13, false, 13},
        {0xC9, false, 0xE9},
        {0xC9, true, 0xC9},
        {0xD7, false, 0xD7},
        {0x416, false, std::nullopt},
        {0x20AC, true, std::nullopt},
        {0, false, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto handed = DirectInputCharacter(wxUniChar(c.key), c.shift);
        ASSERT_EQ(handed.has_value(), c.handed.has_value()) << c.key;
        if (handed) {
            EXPECT_EQ(handed->GetValue(), *c.handed) << c.key;
        }
    }
}

TEST(ConsoleRules, TheLineOfTheInsertionPointIsHandedOverWhole)
{
    const wxString text = "41 42\nabc\n\nlast";
    // The line breaks sit at 5, 9 and 10, and a position on a break belongs to the line it ends: 5
    // still gives "41 42", and 10 gives the empty line. Positions outside the text fall to the
    // first or the last line.
    const std::pair<long, const char*> cases[] = {
        {0, "41 42"}, {3, "41 42"}, {5, "41 42"}, {6, "abc"},    {8, "abc"},
        {10, ""},     {11, "last"}, {99, "last"}, {-1, "41 42"},
    };
    for (const auto& [position, line] : cases)
        EXPECT_EQ(LineAround(text, position), line) << position;
}

} // namespace
} // namespace qvx::app::sw
