// Editing with mouse and keys: modes, lines with bends, selection, dragging, the
// rubber band, delete, undo and redo, driven from scripts of window events.
#include "switch/model/NetlistCompiler.h"
#include "switch/model/tests/ModelTestSupport.h"

#include <sstream>

namespace qvx::app::sw::test {
namespace {

// Steps separated by ";": "down x,y", "sdown x,y" (Shift held), "up x,y", "click x,y"
// (down and up), "move x,y", "smove x,y", "right x,y", "key esc|del|space|f1",
// "mode n", "undo", "redo", "all" (select all), "flip".
void Drive(SchematicEditor& editor, const std::string& script)
{
    // The script is cut at each semicolon and every step is read by a stream of its own, so a step
    // that fails to parse cannot disturb the next.
    std::istringstream steps(script);
    std::string step;
    while (std::getline(steps, step, ';')) {
        std::istringstream words(step);
        std::string verb;
        words >> verb;
        Point p;
        char comma = 0;
        // Steps without numbers make this read fail, which does no harm as their verbs do not use
        // the point. For "mode n" only x is read, and it carries the mode.
        words >> p.x >> comma >> p.y;
        if (verb == "down" || verb == "sdown")
            editor.OnLeftDown(p, verb == "sdown");
        else if (verb == "up")
            editor.OnLeftUp(p);
        else if (verb == "click")
            editor.OnLeftDown(p, false), editor.OnLeftUp(p);
        else if (verb == "move" || verb == "smove")
            editor.OnMotion(p, verb == "smove");
        else if (verb == "right")
            editor.OnRightDown(p);
        else if (verb == "mode")
            editor.SetMode(p.x);
        else if (verb == "undo")
            editor.Undo();
        else if (verb == "redo")
            editor.Redo();
        else if (verb == "all")
            editor.SelectAll();
        else if (verb == "flip")
            editor.FlipSelected();
        else if (verb == "key") {
            // The try at reading numbers has left the first stream failed at the key's name, so
            // the step is read again from its start.
            std::istringstream again(step);
            std::string key;
            again >> verb >> key;
            // Any name other than the three tested here counts as F1, so a misspelt key is not
            // reported the way an unknown verb is.
            editor.OnKey(key == "esc"         ? EditorKey::Escape
                             : key == "del"   ? EditorKey::Delete
                             : key == "space" ? EditorKey::Space
                                              : EditorKey::F1);
        } else if (!verb.empty())
            ADD_FAILURE() << "unknown step \"" << step << '"';
    }
}

class EditorTest : public ModelTest {
protected:
    // The handlers come first because a circuit can load only types it knows. The window size
    // matters to the drag tests, as motion outside it is ignored.
    EditorTest()
    {
        AddStandardHandlers(editor.GetCircuit());
        editor.SetListener(&listener);
        editor.SetWindowSize({1000, 800});
        editor.SetSnap(10);
    }

    // Loading adds to the circuit and does not clear it, which the rubber band test uses to bring
    // in more parts. A failed ASSERT leaves only this helper, and the calling test goes on.
    void Load(const std::string& text)
    {
        ASSERT_TRUE(editor.GetCircuit().LoadFromText(text)) << editor.GetCircuit().GetStatusMessage();
    }
    std::string Text() const { return editor.GetCircuit().GetCircuitText(); }
    std::vector<std::string> SelectedNames() const
    {
        std::vector<std::string> names;
        for (const wxPartDecal* part : editor.GetCircuit().Selection())
            names.push_back(part->GetName());
        return names;
    }

    // The editor keeps a pointer to the listener, so the listener is declared first and destroyed
    // last.
    RecordingListener listener;
    SchematicEditor editor;
};

// An input line whose output sits at (50, 0) and an output line whose input sits at (200, 100).
const std::string kTwoLines = "RS232INPUT,P1,0,0,2,TxD\nRS232OUTPUT,P2,200,100,2,TxD\n";
// The line from P1 to P2 drawn with bends at (100, 0) and (100, 100).
const std::string kTwoBends = kTwoLines +
    "NODE,P3,100,0,2\nNODE,P4,100,100,2\n"
    "LINE,P1:0,P3:0\nLINE,P3:1,P4:0\nLINE,P4:1,P2:0\n";

// Each row loads a circuit, plays a script and compares the whole circuit text, so changed order,
// stray nodes and wrong connections all show. The undo depth and state tell a finished step from
// one still going on.
TEST_F(EditorTest, ScriptsOfEditing)
{
    struct Case {
        const char* name;
        std::string initial;
        std::string script;
        std::string result; // the circuit text afterwards
        // Counts the steps since loading. A line being drawn adds none until it is finished,
        // although its bends are already in the circuit text.
        std::size_t undoDepth;
        int state;
        bool pending; // a line is still being drawn
    };
    const std::string nodes = "NODE,P1,0,0,2\nNODE,P2,100,0,2\n";
    const std::string three = "NODE,P1,10,10,2\nNODE,P2,100,100,2\nTOGGLE,P3,40,120,2,0\n";
    // Bends snap to the nearest grid point: 98,97 gives 100,100. Dragged parts snap down: 37,24
    // gives 30,20. The Shift row starts at 13,13 and is gripped at 20,20, so the pointer at 36,37
    // puts it at 29,30, measured from the grip and not from the snapped place. Pressing a part
    // costs an undo step and pressing a wire none, hence depth 2 for a deleted part and 1 for a
    // deleted wire.
    const Case cases[] = {
        {"a line with two bends is one undo step", kTwoLines, "mode 1; click 50,0; click 103,2; click 98,97",
         kTwoLines + "NODE,P3,100,0,2\nNODE,P4,100,100,2\nLINE,P1:0,P3:0\nLINE,P3:1,P4:0\n", 0,
         SchematicEditor::kStateLineFromOutput, true},
        {"finishing it", kTwoLines, "mode 1; click 50,0; click 103,2; click 98,97; click 200,100", kTwoBends, 1,
         SchematicEditor::kStateDrawLines, false},
        {"undo takes the whole line back", kTwoLines,
         "mode 1; click 50,0; click 103,2; click 98,97; click 200,100; undo", kTwoLines, 0,
         SchematicEditor::kStateDrawLines, false},
        {"space bends at the mouse", kTwoLines, "mode 1; click 50,0; move 104,6; key space",
         kTwoLines + "NODE,P3,100,10,2\nLINE,P1:0,P3:0\n", 0, SchematicEditor::kStateLineFromOutput, true},
        {"escape takes the second bend back", kTwoLines, "mode 1; click 50,0; click 103,2; click 98,97; key esc",
         kTwoLines + "NODE,P3,100,0,2\nLINE,P1:0,P3:0\n", 0, SchematicEditor::kStateLineFromOutput, true},
        {"then the first", kTwoLines, "mode 1; click 50,0; click 103,2; click 98,97; key esc; key esc", kTwoLines, 0,
         SchematicEditor::kStateLineFromOutput, true},
        {"a third escape ends the line", kTwoLines,
         "mode 1; click 50,0; click 103,2; click 98,97; key esc; key esc; key esc", kTwoLines, 0,
         SchematicEditor::kStateDrawLines, false},
        {"escape on a line started at a node of the circuit leaves the node",
         "RS232INPUT,P2,0,0,2,TxD\nNODE,P1,100,0,2\nLINE,P2:0,P1:0\n", "mode 1; click 100,0; key esc",
         "RS232INPUT,P2,0,0,2,TxD\nNODE,P1,100,0,2\nLINE,P2:0,P1:0\n", 0, SchematicEditor::kStateDrawLines, false},
        {"a line drawn from an input", kTwoLines, "mode 1; click 200,100; click 120,40; click 50,0",
         kTwoLines + "NODE,P3,120,40,2\nLINE,P1:0,P3:0\nLINE,P3:1,P2:0\n", 1, SchematicEditor::kStateDrawLines, false},
        {"a press on a part is an undo step and brings it to the top", nodes, "click 0,0",
         "NODE,P2,100,0,2\nNODE,P1,0,0,2\n", 1, SchematicEditor::kStateEdit, false},
        {"dragging snaps to the grid", nodes, "down 0,0; move 37,24; up 37,24", "NODE,P2,100,0,2\nNODE,P1,30,20,2\n", 1,
         SchematicEditor::kStateEdit, false},
        {"with Shift held it moves by single pixels", "NODE,P1,13,13,2\n", "down 20,20; move 35,36; smove 36,37",
         "NODE,P1,29,30,2\n", 1, SchematicEditor::kStateEdit, false},
        {"selected parts move together", nodes, "all; down 100,0; move 150,20", "NODE,P1,50,20,2\nNODE,P2,150,20,2\n",
         1, SchematicEditor::kStateEdit, false},
        {"Shift unselects a part, which then moves alone", nodes, "all; sdown 100,0; move 131,0",
         "NODE,P1,0,0,2\nNODE,P2,130,0,2\n", 1, SchematicEditor::kStateEdit, false},
        {"motion outside the window moves nothing", nodes, "down 0,0; move 1200,10; move -5,3",
         "NODE,P2,100,0,2\nNODE,P1,0,0,2\n", 1, SchematicEditor::kStateEdit, false},
        {"delete without a selection is no undo step", nodes, "key del", nodes, 0, SchematicEditor::kStateEdit, false},
        {"delete takes the selected part and its loose nodes", kTwoBends, "click 200,100; key del",
         kTwoLines.substr(0, kTwoLines.find('\n') + 1), 2, SchematicEditor::kStateEdit, false},
        {"a clicked wire is selected and deleted", kTwoBends, "click 100,50; key del", kTwoLines, 1,
         SchematicEditor::kStateEdit, false},
        {"flip is an undo step", nodes.substr(0, 14) + "DRIVER,P2,100,0,2\n", "all; flip",
         "NODE,P1,0,0,2\nDRIVER,P2,100,0,0\n", 1, SchematicEditor::kStateEdit, false},
        {"a rubber band is open while the button is down", three, "down 50,50; move 150,150", three, 0,
         SchematicEditor::kStateRubberBand, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own editor instead of the fixture's, so undo steps, mode and part
        // names start afresh. It has no listener, so the scripts also run without one.
        SchematicEditor fresh;
        AddStandardHandlers(fresh.GetCircuit());
        fresh.SetWindowSize({1000, 800});
        fresh.SetSnap(10);
        ASSERT_TRUE(fresh.GetCircuit().LoadFromText(c.initial)) << fresh.GetCircuit().GetStatusMessage();
        Drive(fresh, c.script);
        EXPECT_EQ(fresh.GetCircuit().GetCircuitText(), c.result);
        EXPECT_EQ(fresh.GetCircuit().UndoDepth(), c.undoDepth);
        EXPECT_EQ(fresh.GetState(), c.state);
        // The state alone does not show that the editor holds an end of the line, so the pointer
        // is compared as well.
        EXPECT_EQ(fresh.GetPendingConnector() != nullptr, c.pending);
    }
}

TEST_F(EditorTest, SecondPressOnThePendingConnectorIsRefused)
{
    Load(kTwoLines);
    Drive(editor, "mode 1; click 50,0; click 50,0");
    // The refusal is shown as a status, and the line stays open at the same connector; the press
    // neither ends it nor adds a bend.
    EXPECT_EQ(listener.LastStatus(), Circuit::kInOutRefusal);
    ASSERT_NE(editor.GetPendingConnector(), nullptr);
    EXPECT_EQ(editor.GetPendingConnector()->GetOwner().GetName(), "P1");
    // The refused press has done no damage: the line can still be finished, and it counts as one
    // undo step.
    Drive(editor, "click 200,100");
    EXPECT_EQ(editor.GetPendingConnector(), nullptr);
    EXPECT_EQ(editor.GetCircuit().UndoDepth(), 1u);
}

TEST_F(EditorTest, RubberBandSelectsPartsWhoseAnchorIsInside)
{
    // P3's body reaches into the band, but its anchor (40, 120) lies outside.
    Load("NODE,P1,10,10,2\nNODE,P2,100,100,2\nTOGGLE,P3,40,120,2,0\n");
    // The band covers 50 to 150 both ways. P2 at (100, 100) is inside, while P1 at (10, 10) is
    // not.
    Drive(editor, "down 50,50; move 150,150; up 150,150");
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"P2"}));
    EXPECT_EQ(editor.GetState(), SchematicEditor::kStateEdit);
    EXPECT_FALSE(editor.IsRubberBandActive());
    // A press on a wire keeps the parts selected; a second band adds to them.
    Load("NODE,P4,400,0,2\nNODE,P5,400,100,2\nLINE,P4:1,P5:0\n");
    // The press lands one pixel beside the wire at x = 400 and selects it. The band then runs from
    // right to left, so its corners may come in either order. It takes in P5 at (400, 100) but not
    // P4 at (400, 0).
    Drive(editor, "down 401,50; move 350,150; up 350,150");
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"P2", "P5"}));
    EXPECT_TRUE(editor.GetCircuit().FindDecalByName("P4")->GetConnector(1)->IsSelected());
}

TEST_F(EditorTest, RedoStackSurvivesANewEdit)
{
    Load("NODE,P1,0,0,2\n");
    // The press is one undo step. Undo, redo and undo again leave it on the redo stack, with
    // nothing to undo.
    Drive(editor, "click 0,0; undo; redo; undo");
    EXPECT_EQ(editor.GetCircuit().UndoDepth(), 0u);
    EXPECT_EQ(editor.GetCircuit().RedoDepth(), 1u);
    // The new press adds an undo step and leaves the redo entry where it was, so both depths are
    // 1.
    Drive(editor, "click 0,0");
    EXPECT_EQ(editor.GetCircuit().UndoDepth(), 1u);
    EXPECT_EQ(editor.GetCircuit().RedoDepth(), 1u);
    EXPECT_TRUE(editor.GetCircuit().IsModified());
    Drive(editor, "undo");
    // Taking back the only step leads to the loaded state, which counts as unmodified.
    EXPECT_FALSE(editor.GetCircuit().IsModified());
}

TEST_F(EditorTest, ModesSetStateArrowsAndSelection)
{
    Load("NODE,P1,0,0,2\n");
    Drive(editor, "all");
    editor.SetMode(SchematicEditor::kModeDrawLines);
    EXPECT_EQ(editor.GetState(), SchematicEditor::kStateDrawLines);
    // The arrows are switched in the shared display flags and not in the editor, so setting a mode
    // reaches beyond this one object.
    EXPECT_TRUE(DisplayFlags().showArrows);
    // The part selected above is let go by the change of mode.
    EXPECT_TRUE(editor.GetCircuit().Selection().empty());
    editor.SetMode(SchematicEditor::kModeExecute);
    EXPECT_EQ(editor.GetState(), SchematicEditor::kStateExecute);
    EXPECT_FALSE(DisplayFlags().showArrows);

    // F1 changes the mode alone.
    Drive(editor, "key f1");
    // F1 steps from execute to edit and then to drawing lines, while the state stays at execute
    // throughout. Code that reads the state must not assume that it follows the mode.
    EXPECT_EQ(editor.GetMode(), SchematicEditor::kModeEdit);
    EXPECT_EQ(editor.GetState(), SchematicEditor::kStateExecute);
    Drive(editor, "key f1");
    EXPECT_EQ(editor.GetMode(), SchematicEditor::kModeDrawLines);
}

TEST_F(EditorTest, ExecuteModeOperatesParts)
{
    Load("RS232DATA,P1,0,0,2\nTOGGLEBACK,P2,200,0,2,0\nTEXT,P3,400,0,0,0,0,0,hello\n");
    editor.GetCircuit().AddDecal(std::make_unique<wxPD_Balloon>(Point{600, 0}, "P4", "loop"));
    editor.SetMode(SchematicEditor::kModeExecute);

    Drive(editor, "click 10,0");
    // The click is a press and a release, but the transmitter answers only the press with Execute,
    // so one command is reported.
    EXPECT_EQ(listener.commands, (std::vector<std::string>{"RS232DATA"}));
    EXPECT_TRUE(dynamic_cast<wxPD_Data&>(*editor.GetCircuit().FindDecalByName("P1")).GetState());

    // The push button reports its press and its release.
    Drive(editor, "click 210,0");
    // The press and the release add two commands to the one before. Each toggles the state, so it
    // is back at false.
    EXPECT_EQ(listener.commands.size(), 3u);
    EXPECT_FALSE(dynamic_cast<wxPD_Toggle&>(*editor.GetCircuit().FindDecalByName("P2")).GetState());

    // A click removes a balloon.
    Drive(editor, "click 610,0");
    EXPECT_EQ(editor.GetCircuit().FindDecalByName("P4"), nullptr);

    // A right press asks to edit a text part in every mode; the push button toggles unreported.
    editor.SetMode(SchematicEditor::kModeEdit);
    Drive(editor, "right 405,0; right 210,0");
    ASSERT_EQ(listener.edited.size(), 1u);
    EXPECT_EQ(listener.edited[0]->GetName(), "P3");
    // The right press on the push button changes its state, as the next line shows, but sends no
    // command in edit mode.
    EXPECT_EQ(listener.commands.size(), 3u);
    EXPECT_TRUE(dynamic_cast<wxPD_Toggle&>(*editor.GetCircuit().FindDecalByName("P2")).GetState());
}

// --- what the canvas relied on and lost ---

TEST_F(EditorTest, AbandonedLineLeavesNoBends)
{
    Load(kTwoLines);
    // Marking the circuit as saved makes the check on the modified flag below speak for the
    // abandoned line alone.
    editor.GetCircuit().MarkSaved();
    // The circuit is not loaded again between rounds, so a bend left by one way of leaving would
    // also spoil the rounds after it. Each round starts with "mode 1", whatever mode the last one
    // ended in.
    for (const char* leave : {"mode 0", "mode 2", "key f1", "undo", "key del"}) {
        SCOPED_TRACE(leave);
        Drive(editor, std::string("mode 1; click 50,0; click 103,2; click 98,97; ") + leave);
        EXPECT_EQ(Text(), kTwoLines);
        EXPECT_EQ(editor.GetPendingConnector(), nullptr);
        EXPECT_FALSE(editor.GetCircuit().IsModified());
    }
}

TEST_F(EditorTest, LineFinishedOnANodeIsAnUndoStep)
{
    // The node's output is already wired to P3, but its input is free, so it can take the end of a
    // new line.
    Load("RS232INPUT,P1,0,0,2,TxD\nNODE,P2,100,0,2\nRS232OUTPUT,P3,200,0,2,TxD\nLINE,P2:1,P3:0\n");
    editor.GetCircuit().MarkSaved();
    // A click on empty ground would add a bend and keep the line open; a click on a free connector
    // finishes it.
    Drive(editor, "mode 1; click 50,0; click 100,0");
    EXPECT_EQ(editor.GetPendingConnector(), nullptr);
    EXPECT_EQ(editor.GetCircuit().UndoDepth(), 1u);
    EXPECT_TRUE(editor.GetCircuit().IsModified());
    // Only the new connection is looked for, so the test does not depend on the order of the other
    // records.
    EXPECT_NE(Text().find("LINE,P1:0,P2:0\n"), std::string::npos);
}

TEST_F(EditorTest, TextEditIsAnUndoStep)
{
    Load("TEXT,P1,0,0,0,0,0,0,old\n");
    auto& part = dynamic_cast<wxPD_Text&>(*editor.GetCircuit().FindDecalByName("P1"));
    editor.GetCircuit().EditText(part, "new,text", 3, 4, 5);
    // The comma separates the fields of a record, so one inside the text is stored as %2C. The
    // three numbers stand in the record in the order they were passed.
    EXPECT_EQ(Text(), "TEXT,P1,0,0,0,3,4,5,new%2Ctext\n");
    EXPECT_TRUE(editor.GetCircuit().IsModified());
    // Undo rebuilds the parts, so the reference taken above must not be used after this; the
    // result is read from the circuit text.
    Drive(editor, "undo");
    EXPECT_EQ(Text(), "TEXT,P1,0,0,0,0,0,0,old\n");
}

TEST_F(EditorTest, RemovalsDropTheEditorsPointers)
{
    // Undo while a part is held by the mouse: the part is rebuilt, the old one is gone.
    Load("NODE,P1,0,0,2\n");
    // The press made the undo step that is then undone. The later motion must not move the rebuilt
    // part, although it stands where the old one was held.
    Drive(editor, "down 0,0; undo; move 50,50; up 50,50");
    EXPECT_EQ(editor.GetDragDecal(), nullptr);
    EXPECT_EQ(Text(), "NODE,P1,0,0,2\n");

    // The node that carries the pending end removed from outside the editor.
    editor.NewCircuit();
    Load(kTwoLines);
    Drive(editor, "mode 1; click 50,0; click 103,2");
    // The pointer is fetched before the removal, since the pending connector is dropped along with
    // its part.
    wxPartDecal* bend = &editor.GetPendingConnector()->GetOwner();
    editor.GetCircuit().RemoveDecal(bend);
    EXPECT_EQ(editor.GetPendingConnector(), nullptr);
    EXPECT_EQ(editor.GetState(), SchematicEditor::kStateDrawLines);
    // Nothing is compared after these steps. They send events that would use the pending end, to
    // show that the editor no longer reaches for the removed part.
    Drive(editor, "key esc; move 60,60; key space; click 200,100");

    // Delete while drawing, with a wire still selected from edit mode.
    SchematicEditor other;
    AddStandardHandlers(other.GetCircuit());
    other.SetWindowSize({1000, 800});
    ASSERT_TRUE(other.GetCircuit().LoadFromText("RS232INPUT,P1,0,0,2,TxD\nRS232OUTPUT,P2,200,0,2,TxD\n"
                                                "RS232INPUT,P3,0,100,2,RxD\nLINE,P1:0,P2:0\n"));
    // The click at 120,0 selects the wire between P1 and P2, and the line begun at P3 gets one
    // bend. Delete takes both the wire and the unfinished line, and the space key afterwards adds
    // no node because no line is open.
    Drive(other, "click 120,0; mode 1; click 50,100; click 100,150; key del; key esc; move 70,70; key space");
    EXPECT_EQ(other.GetCircuit().GetCircuitText(),
              "RS232INPUT,P1,0,0,2,TxD\nRS232OUTPUT,P2,200,0,2,TxD\nRS232INPUT,P3,0,100,2,RxD\n");
    EXPECT_EQ(other.GetPendingConnector(), nullptr);
}

TEST_F(EditorTest, DefaultCircuitIsOneUndoStep)
{
    Load("NODE,P1,0,0,2\n");
    editor.LoadDefaultCircuit();
    // The loaded node is replaced and not kept beside the default parts. The whole exchange is a
    // single undo step, so one undo brings the node back.
    EXPECT_EQ(editor.GetCircuit().Parts().size(), 20u);
    EXPECT_EQ(editor.GetCircuit().UndoDepth(), 1u);
    EXPECT_EQ(editor.GetMode(), SchematicEditor::kModeEdit);
    // The prefix takes 15 characters and each of the ten netlist lines two commands of five. There
    // is no room for off commands, as all outputs are routed.
    EXPECT_EQ(BuildSwitchCommands(editor.GetCircuit(), 0).size(), 15u + 10u * 10u);
    Drive(editor, "undo");
    EXPECT_EQ(Text(), "NODE,P1,0,0,2\n");
}

TEST(EditorSnap, SnapsDownAndToTheNearestPoint)
{
    struct Case {
        Point p;
        int step;
        Point down, nearest;
    };
    // Snapping down goes towards smaller numbers also below zero: -3 becomes -10, where a plain
    // integer division would give 0. To the nearest point, 14 and 15 give 10, and 16 gives 20.
    // Steps of 1 and 0 leave the point as it is.
    const Case cases[] = {
        {{14, 15}, 10, {10, 10}, {10, 10}}, // exactly half goes down
        {{16, 19}, 10, {10, 10}, {20, 20}}, {{-3, 0}, 10, {-10, 0}, {0, 0}},
        {{7, 7}, 1, {7, 7}, {7, 7}},        {{7, 7}, 0, {7, 7}, {7, 7}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SchematicEditor::SnapDown(c.p, c.step), c.down);
        EXPECT_EQ(SchematicEditor::SnapNearest(c.p, c.step), c.nearest);
    }
}

} // namespace
} // namespace qvx::app::sw::test
