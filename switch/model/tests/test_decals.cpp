// The part types: connectors and their layout, flips, netlist hooks, mouse answers,
// colours, hit tests, records and text layout.
#include "switch/model/tests/ModelTestSupport.h"

#include <functional>
#include <type_traits>

namespace qvx::app::sw::test {
namespace {

// Partners point into connector lists: a copied part would carry dangling partners.
static_assert(!std::is_copy_constructible_v<wxPartDecal> && !std::is_copy_assignable_v<wxPartDecal>);
static_assert(!std::is_copy_constructible_v<DecalConnector> && !std::is_copy_assignable_v<DecalConnector>);

using PartMaker = std::function<std::unique_ptr<wxPartDecal>()>;

// A part made by its type's factory from one record.
std::unique_ptr<wxPartDecal> FromRecord(const std::string& record)
{
    // The circuit serves only as a lookup of part types and is gone when this returns; the part is
    // owned by the caller and belongs to no circuit.
    Circuit registry;
    AddStandardHandlers(registry);
    const RecordLine line(record);
    // Field 0 of a record is the type keyword, so it picks the handler; the whole line then goes
    // to LoadRecord, which sets the name, place and orientation.
    auto part = registry.FindHandler(line.Field(0))->CreateDecal();
    std::string problem;
    // GoogleTest allows its ASSERT macros only in functions returning void, so a record that fails
    // to load is reported here and the part is still returned.
    EXPECT_TRUE(part->LoadRecord(line, problem)) << record << ": " << problem;
    return part;
}

// "I x,y" or "O x,y" per connector, "; " between them.
std::string Connectors(const wxPartDecal& part)
{
    std::string text;
    for (int i = 0; i < part.GetConnectorCount(); ++i) {
        const DecalConnector& c = *part.GetConnector(i);
        const Point p = c.GetOffset();
        // The hit rectangle is 20 pixels square around the offset, so a connector at 50,0 has {40,
        // -10, 20, 20}. As the check sits in this helper, it is repeated for each layout the tests
        // ask for, also after flips.
        EXPECT_EQ(c.GetHitRect(), (Rect{p.x - 10, p.y - 10, 20, 20}));
        text +=
            (i ? "; " : "") + std::string(c.IsInput() ? "I " : "O ") + std::to_string(p.x) + "," + std::to_string(p.y);
    }
    return text;
}

class DecalTest : public ModelTest {};

// Each row is loaded from a record, checked in orientation 2, flipped once and checked again, then
// flipped back. The connector text fixes the order of the connectors too, since connections
// address them by index.
TEST_F(DecalTest, TypesMakeTheirConnectorsAndMirrorThem)
{
    struct Case {
        const char* record; // with orientation 2
        Size size;
        const char* statement;
        bool sink;
        const char* normal; // the connectors in orientation 2
        int flipped; // the orientation one flip gives
        const char* mirrored; // the connectors then
    };
    // A flip mirrors x about the part and leaves y alone. The 50 wide DRIVER turns 0 into 50 and
    // 50 into 0, and TOGGLE uses 60 - x. HUB mirrors within 40 although its size is 50, so its
    // outputs at x 20 stay put. The RS232DATA group keeps its connector at 30,30 and changes only
    // the orientation number.
    const Case cases[] = {
        {"INPUT,P1,0,0,2,+5V", {50, 30}, "INPUT(+5V)", false, "O 50,0", 0, "O 0,0"},
        {"OUTPUT,P1,0,0,2,x", {50, 30}, "OUTPUT(x)", false, "I 0,0", 0, "I 50,0"},
        {"RS232INPUT,P1,0,0,2,TxD", {50, 30}, "RS232INPUT(TxD)", false, "O 50,0", 0, "O 0,0"},
        {"RS232OUTPUT,P1,0,0,2,CTS", {50, 30}, "RS232OUTPUT(CTS)", true, "I 0,0", 0, "I 50,0"},
        {"RS232DATA,P1,0,0,2", {48, 64}, "RS232DATA()", false, "O 30,30", 0, "O 30,30"},
        {"RS232DATB,P1,0,0,2", {48, 64}, "RS232DATB()", false, "O 30,30", 0, "O 30,30"},
        {"RS232DINA,P1,0,0,2", {48, 60}, "RS232DINA()", true, "I 30,30", 0, "I 30,30"},
        {"RS232DINB,P1,0,0,2", {48, 60}, "RS232DINB()", true, "I 30,30", 0, "I 30,30"},
        {"DRIVER,P1,0,0,2", {50, 30}, "INVERS()", false, "I 0,0; O 50,0", 0, "I 50,0; O 0,0"},
        {"HUB,P1,0,0,2",
         {50, 50},
         "",
         false,
         "I 40,0; O 20,-20; O 0,0; O 20,20",
         0,
         "I 0,0; O 20,-20; O 40,0; O 20,20"},
        {"NODE,P1,0,0,2", {8, 8}, "", false, "I 0,0; O 0,0; O 0,0; O 0,0", 2, "I 0,0; O 0,0; O 0,0; O 0,0"},
        {"TOGGLE,P1,0,0,2,0", {60, 60}, "", false, "I 0,-10; I 0,10; O 60,0", 0, "I 60,-10; I 60,10; O 0,0"},
        {"TOGGLEBACK,P1,0,0,2,0", {60, 60}, "", false, "I 0,-10; I 0,10; O 60,0", 0, "I 60,-10; I 60,10; O 0,0"},
        {"TEXT,P1,0,0,2,0,0,0,", {0, 0}, "", false, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        const auto part = FromRecord(c.record);
        EXPECT_EQ(part->GetTypeKeyword(), RecordLine(c.record).Field(0));
        EXPECT_EQ(part->GetSize(), c.size);
        EXPECT_EQ(part->GetNetlistText(), c.statement);
        EXPECT_EQ(part->IsSink(), c.sink);
        EXPECT_EQ(Connectors(*part), c.normal);
        // A flip needs no drawing first; two flips of a two-sided part undo each other.
        part->FlipHorizontal();
        EXPECT_EQ(part->GetOrientation(), c.flipped);
        EXPECT_EQ(Connectors(*part), c.mirrored);
        part->FlipHorizontal();
        // Rows that went to orientation 0 must be back at their first layout. NODE stays at 2, and
        // its two texts are equal, so for it this checks that a second flip changes nothing
        // either.
        EXPECT_EQ(Connectors(*part), c.flipped == 0 ? c.normal : c.mirrored);
    }

    // The constructors lay out orientation 2 as the records do; a balloon flips to 0.
    EXPECT_EQ(Connectors(wxPD_Hub({}, "P1", "")), "I 40,0; O 20,-20; O 0,0; O 20,20");
    EXPECT_EQ(Connectors(wxPD_RS232Output({}, "P1", "DCD")), "I 0,0");
    wxPD_Balloon balloon({}, "P1", "x");
    // No record is read here, so this is the size the constructor itself worked out from the
    // one-line text.
    EXPECT_EQ(balloon.GetSize(), (Size{140, 30}));
    balloon.FlipHorizontal();
    EXPECT_EQ(balloon.GetOrientation(), 0);
}

TEST_F(DecalTest, MouseAnswersByType)
{
    using M = DecalMouse;
    using A = DecalAction;
    // A row holds a maker instead of a part, so each part is built inside the loop and starts in
    // the state its constructor gives it.
    struct Case {
        PartMaker make;
        A leftDown, leftUp, rightDown;
    };
    const Case cases[] = {
        {[] { return std::make_unique<wxPD_Data>(Point{}, "P1", ""); }, A::Execute, A::None, A::None},
        {[] { return std::make_unique<wxPD_Toggle>(Point{}, "P1", ""); }, A::Execute, A::None, A::None},
        {[] { return std::make_unique<wxPD_ToggleBack>(Point{}, "P1", ""); }, A::Execute, A::Execute, A::Execute},
        {[] { return std::make_unique<wxPD_Text>(Point{}, "P1", "t", 0, 0, 0); }, A::None, A::None, A::Edit},
        {[] { return std::make_unique<wxPD_Balloon>(Point{}, "P1", "b"); }, A::Remove, A::Remove, A::Remove},
        {[] { return std::make_unique<wxPD_Node>(Point{}, "P1", ""); }, A::None, A::None, A::None},
    };
    for (const Case& c : cases) {
        const auto part = c.make();
        SCOPED_TRACE(part->GetTypeKeyword());
        // The three events go to the same part one after the other, so a later answer is given in
        // the state the earlier events left. Only the returned action is compared here; the state
        // is checked below.
        EXPECT_EQ(part->OnMouse(M::LeftDown), c.leftDown);
        EXPECT_EQ(part->OnMouse(M::LeftUp), c.leftUp);
        EXPECT_EQ(part->OnMouse(M::RightDown), c.rightDown);
    }

    // The transmitter and the switch toggle on a left press only, the push button on every event.
    wxPD_Data data({}, "P1", "");
    data.OnMouse(M::LeftDown);
    // The right press is there to show that it changes nothing: if it toggled as well, the state
    // would be back at false.
    data.OnMouse(M::RightDown);
    EXPECT_TRUE(data.GetState());
    wxPD_ToggleBack key({}, "P2", "");
    key.OnMouse(M::RightDown);
    EXPECT_TRUE(key.GetState());
}

// Each part is asked for its colour before and after being selected, so a row covers the choice by
// value and the change by selection on one object.
TEST_F(DecalTest, FillColoursFollowLevelLineAndSelection)
{
    struct Case {
        PartMaker make;
        Rgb normal, selected;
    };
    // The line parts share these two pairs. The line name decides, not the class alone: an
    // RS232Input is yellow for RxD but blue for TxD.
    const Rgb yellow{255, 255, 128}, yellowSelected{255, 255, 32};
    const Rgb blue{128, 128, 255}, blueSelected{80, 80, 255};
    const Case cases[] = {
        {[] { return std::make_unique<wxPD_Input>(Point{}, "P1", "+5V", ""); }, {255, 179, 161}, {255, 128, 128}},
        {[] { return std::make_unique<wxPD_Input>(Point{}, "P1", "-5V", ""); }, {127, 254, 127}, {0, 255, 0}},
        {[] { return std::make_unique<wxPD_Input>(Point{}, "P1", "Off", ""); }, {255, 255, 224}, {255, 255, 192}},
        {[] { return std::make_unique<wxPD_RS232Input>(Point{}, "P1", "RxD"); }, yellow, yellowSelected},
        {[] { return std::make_unique<wxPD_RS232Input>(Point{}, "P1", "TxD"); }, blue, blueSelected},
        {[] { return std::make_unique<wxPD_RS232Output>(Point{}, "P1", "CTS"); }, blue, blueSelected},
        {[] { return std::make_unique<wxPD_RS232Output>(Point{}, "P1", "RI"); }, yellow, yellowSelected},
    };
    for (const Case& c : cases) {
        const auto part = c.make();
        // The makers in the table cannot be printed, so the part's own record names the failing
        // row.
        EXPECT_EQ(part->GetFillColour(), c.normal) << part->SaveRecord();
        part->SetSelected(true);
        EXPECT_EQ(part->GetFillColour(), c.selected) << part->SaveRecord();
    }
}

// Two sources are wired to the two inputs of one switch, the second only after the switch has been
// turned to it, so that both a wired and an unwired position are seen.
TEST_F(DecalTest, UpstreamFollowsTheWireAndTheSwitchPosition)
{
    Circuit circuit;
    auto& a = circuit.AddDecal(std::make_unique<wxPD_RS232Input>(Point{0, 0}, "P1", "TxD"));
    auto& b = circuit.AddDecal(std::make_unique<wxPD_RS232Input>(Point{0, 40}, "P2", "RxD"));
    // AddDecal hands back the base type, and SetState needs the switch itself. A cast to a
    // reference throws when the type is wrong, so no null check is needed.
    auto& toggle = dynamic_cast<wxPD_Toggle&>(circuit.AddDecal(std::make_unique<wxPD_Toggle>(Point{100, 0}, "P3", "")));
    auto& driver = circuit.AddDecal(std::make_unique<wxPD_Driver>(Point{200, 0}, "P4", ""));
    ASSERT_TRUE(circuit.Connect(*a.GetConnector(0), *toggle.GetConnector(0)));
    // Connector 2 is the switch's output; 0 and 1 are its inputs, read in state false and state
    // true.
    ASSERT_TRUE(circuit.Connect(*toggle.GetConnector(2), *driver.GetConnector(0)));

    // The answer is the direct neighbour, not the far end of the chain: the driver reports the
    // switch although the signal comes from P1.
    EXPECT_EQ(driver.GetUpstreamDecal(), &toggle);
    EXPECT_EQ(toggle.GetUpstreamDecal(), &a);
    // An input line has an output connector only, so nothing can lie upstream of it.
    EXPECT_EQ(a.GetUpstreamDecal(), nullptr);
    toggle.SetState(true); // input 1 has no wire: nothing drives the switch
    EXPECT_EQ(toggle.GetUpstreamDecal(), nullptr);
    ASSERT_TRUE(circuit.Connect(*b.GetConnector(0), *toggle.GetConnector(1)));
    // The wire from P1 is still on input 0; P2 is reported only because the state selects input 1.
    EXPECT_EQ(toggle.GetUpstreamDecal(), &b);
}

// The two nodes stand above each other, so their wire runs along x = 10 from y = 10 to y = 50. The
// points at y = 30 lie clear of the connector rectangles at both ends.
TEST_F(DecalTest, HitTestsUseBodyConnectorsAndWireBands)
{
    Circuit circuit;
    auto& top = circuit.AddDecal(std::make_unique<wxPD_Node>(Point{10, 10}, "P1", ""));
    auto& bottom = circuit.AddDecal(std::make_unique<wxPD_Node>(Point{10, 50}, "P2", ""));
    ASSERT_TRUE(circuit.Connect(*top.GetConnector(1), *bottom.GetConnector(0)));

    // A vertical wire is hit in a band of 3 pixels around it.
    EXPECT_EQ(top.ConnectionAt({9, 30}), top.GetConnector(1));
    EXPECT_EQ(top.ConnectionAt({11, 30}), top.GetConnector(1));
    // The band covers x = 9, 10 and 11, so 12 is the first miss on the right.
    EXPECT_EQ(top.ConnectionAt({12, 30}), nullptr);
    EXPECT_EQ(circuit.FindLineAt({11, 30}), top.GetConnector(1));

    // A wired connector is not free, but its rectangle still belongs to the part.
    EXPECT_EQ(bottom.FreeConnectorAt({10, 50}), bottom.GetConnector(1));
    // The connector of the node at (10, 50) has a hit rectangle from 0 to 20 across and from 40
    // down. Its left and top edges count as inside, its right edge does not: x = 0 hits and x = 20
    // misses.
    EXPECT_TRUE(bottom.HitTest({0, 40}));
    EXPECT_FALSE(bottom.HitTest({20, 40}));

    // A text part without text has no area at all.
    const wxPD_Text empty({100, 100}, "P3", "", 0, 0, 0);
    EXPECT_FALSE(empty.HitTest({100, 100}));

    // Connection records leave from outputs only.
    EXPECT_EQ(top.SaveConnections(ConnectorDirection::Input), "");
    // The record names the output end first and the input end second, each as part name, colon and
    // connector index.
    EXPECT_EQ(top.SaveConnections(ConnectorDirection::Output), "LINE,P1:1,P2:0\n");
}

TEST_F(DecalTest, DeletingAPartFreesItsPartners)
{
    Circuit circuit;
    auto& a = circuit.AddDecal(std::make_unique<wxPD_Node>(Point{0, 0}, "P1", ""));
    auto& b = circuit.AddDecal(std::make_unique<wxPD_Node>(Point{50, 0}, "P2", ""));
    ASSERT_TRUE(circuit.Connect(*a.GetConnector(1), *b.GetConnector(0)));
    // Selecting a connection from its output end marks the partner too, so both ends of a wire
    // carry the same answer.
    a.GetConnector(1)->SetConnectionSelected(true);
    EXPECT_TRUE(b.GetConnector(0)->IsSelected());
    // The circuit took ownership when the part was added, so the reference a must not be used
    // after this line. The partner has to be unlinked on the way, or it would keep pointing at a
    // part that is gone.
    circuit.RemoveDecal(&a);
    EXPECT_TRUE(b.GetConnector(0)->IsFree());
    EXPECT_FALSE(b.GetConnector(0)->IsSelected());
}

TEST_F(DecalTest, LineRecordsOfTheLinePartsAndTheirUseFlags)
{
    // This is the table shared by all line parts, so what earlier code left in it would show here.
    // Parts set their use flag when they are made and clear it when they are destroyed, which is
    // why the scopes below matter.
    auto& table = LineLabelTable::Instance();
    {
        wxPD_RS232Input input({}, "P1", "TxD");
        wxPD_RS232Output output({}, "P2", "TxD");
        EXPECT_TRUE(table.IsUsed("TxD", false));
        // The second argument picks the direction: true for the output parts, false for the input
        // parts. The same line may be in use in both at once.
        EXPECT_TRUE(table.IsUsed("TxD", true));
        EXPECT_EQ(input.GetPinText(), "2");
        EXPECT_EQ(output.GetPinText(), "2");
        EXPECT_EQ(input.GetDisplayValue(), "txd");
        table.SetAlias("TxD", "Transmit");
        // The output part existed before the alias was set and still shows it, so the alias is
        // looked up on each call and not kept in the part.
        EXPECT_EQ(output.GetDisplayValue(), "Transmit");
        // The record keeps the line name and not the alias, so renaming a label does not change a
        // saved circuit.
        EXPECT_EQ(input.SaveRecord(), "RS232INPUT,P1,0,0,2,TxD");

        // The flag is a flag, not a count: one of two parts of a line clears it.
        {
            wxPD_RS232Input second({}, "P3", "TxD");
        }
        EXPECT_FALSE(table.IsUsed("TxD", false));
    }
    EXPECT_FALSE(table.IsUsed("TxD", true));

    Circuit circuit;
    AddStandardHandlers(circuit);
    EXPECT_TRUE(circuit.LoadFromText("RS232OUTPUT,P1,5,6,0,RI\n"));
    // A part made by its handler gets its line from the record, so loading has to set the flag
    // just as the constructors above do.
    EXPECT_TRUE(table.IsUsed("RI", true));
    const auto& part = dynamic_cast<const wxPD_RS232Output&>(*circuit.Parts().front());
    EXPECT_EQ(part.GetPinText(), "9");
    EXPECT_EQ(part.GetConnector(0)->GetOffset(), (Point{50, 0})); // orientation 0
}

// These are true counts, unlike the use flags of the lines: two parts on channel 1 give 2, and the
// end of the scope brings the count back to 0. Outputs and inputs are counted apart.
TEST_F(DecalTest, DataPartsCountPerChannel)
{
    {
        wxPD_Data a({}, "P1", "");
        wxPD_Datb b({}, "P2", "");
        wxPD_Datb b2({}, "P3", "");
        wxPD_DataInB in({}, "P4", "");
        EXPECT_EQ(a.GetChannel(), 0);
        EXPECT_EQ(b.GetChannel(), 1);
        EXPECT_EQ(DataOutCount(0), 1);
        EXPECT_EQ(DataOutCount(1), 2);
        EXPECT_EQ(DataInCount(0), 0);
        EXPECT_EQ(DataInCount(1), 1);
    }
    EXPECT_EQ(DataOutCount(1), 0);
}

TEST_F(DecalTest, RecordsRoundTripPerType)
{
    const char* records[] = {
        "INPUT,P1,-20,30,0,-5V",
        "OUTPUT,P2,1,2,2,anything",
        "RS232INPUT,P3,240,220,0,DTR",
        "RS232DATA,P4,10,10,0",
        "RS232DINB,P5,10,10,2",
        "DRIVER,P6,0,0,0",
        "HUB,P7,0,0,2",
        "NODE,P8,220,160,2",
        "TOGGLE,P9,0,0,2,1",
        "TOGGLEBACK,P10,0,0,0,0",
        "TEXT,P11,5,5,0,3,7,8,big\\text",
    };
    // A new circuit for each record keeps the saved text to that one part.
    for (const char* record : records) {
        Circuit circuit;
        AddStandardHandlers(circuit);
        EXPECT_TRUE(circuit.LoadFromText(record)) << record << ": " << circuit.GetStatusMessage();
        // The records are loaded without a line end, and saving adds one.
        EXPECT_EQ(circuit.GetCircuitText(), std::string(record) + "\n");
    }

    // A text is stored with orientation 0 and any state of a toggle other than 0 reads as 1.
    Circuit circuit;
    AddStandardHandlers(circuit);
    EXPECT_TRUE(circuit.LoadFromText("TEXT,P1,5,5,2,0,0,0,x\nTOGGLE,P2,0,0,2,7\n"));
    // The orientation 2 of the text comes back as 0, and the state 7 of the switch as 1; the other
    // fields are unchanged.
    EXPECT_EQ(circuit.GetCircuitText(), "TEXT,P1,5,5,0,0,0,0,x\nTOGGLE,P2,0,0,2,1\n");
}

TEST_F(DecalTest, TextPartsSplitAndMeasureTheirLines)
{
    // The measurer is handed over by address, so it is declared before the parts that measure with
    // it and outlives them.
    const TenPixelMeasurer measurer;
    SetTextMeasurer(&measurer);
    struct Case {
        const char* text;
        int sizeIndex;
        std::vector<std::string> lines;
        Size size;
    };
    // In the C++ source two backslashes are one in the text, and one backslash ends a line. The
    // width is the longest line at 10 pixels a character: "three" gives 50. The height grows with
    // the size index: two lines at index 0 give 20, three at index 1 give 36. A backslash at the
    // end adds no empty line.
    const Case cases[] = {
        {"one\\three", 0, {"one", "three"}, {50, 20}},
        {"a\\\\b", 1, {"a", "", "b"}, {10, 36}},
        {"end\\", 3, {"end"}, {30, 16}},
        {"", 2, {}, {0, 0}},
    };
    for (const Case& c : cases) {
        wxPD_Text part({0, 0}, "P1", c.text, c.sizeIndex, 0, 0);
        EXPECT_EQ(part.GetLines(), c.lines) << c.text;
        EXPECT_EQ(part.GetSize(), c.size) << c.text;
    }

    wxPD_Text part({0, 0}, "P1", "x", 0, 0, 0);
    EXPECT_FALSE(part.SetBackground(9));
    EXPECT_FALSE(part.SetForeground(8));
    EXPECT_FALSE(part.SetSizeIndex(4));
    // The background accepts 8 where the foreground refuses it, so the two colours have different
    // upper limits. The refused calls above must leave the old values, which is why the foreground
    // is still 0 below.
    EXPECT_TRUE(part.SetBackground(8));
    EXPECT_EQ(part.GetBackground(), 8);
    EXPECT_EQ(part.GetForeground(), 0);
}

TEST_F(DecalTest, BalloonTextWrapsAtTheLineWidth)
{
    const TenPixelMeasurer measurer; // 12 characters fill the 120 pixels of a line
    SetTextMeasurer(&measurer);
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    // "Signal loop!" has exactly 12 characters and still fits. "You have " keeps its blank, as
    // "You have drawn" would need 14. The 26 letters break into 12, 12 and 2, and the rest shares
    // its line with "end". The last row has 13 two-byte characters and breaks after 12, so
    // characters are counted and not bytes.
    const Case cases[] = {
        {"Signal loop!\nYou have drawn a loop.", {"Signal loop!", "You have ", "drawn a ", "loop."}},
        {"short", {"short"}},
        // A word longer than a line is broken at the line width.
        {"a abcdefghijklmnopqrstuvwxyz end", {"a ", "abcdefghijkl", "mnopqrstuvwx", "yz end"}},
        {"abcdefghijklmnopqrstuvwxyz", {"abcdefghijkl", "mnopqrstuvwx", "yz"}},
        {"x\n\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4",
         {"x", "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4",
          "\xC3\xA4"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapText(c.text, 120, 8), c.lines) << c.text;

    const wxPD_Balloon balloon({0, 0}, "P1", "Signal loop!\nYou have drawn a loop.");
    EXPECT_EQ(balloon.GetLines().size(), 4u);
    // Four lines raise the height from the 30 of a one-line balloon to 60; the width stays at 140.
    EXPECT_EQ(balloon.GetSize(), (Size{140, 60}));
}

} // namespace
} // namespace qvx::app::sw::test
