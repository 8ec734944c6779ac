// The circuit file behind the editor: failed loads and saves keep the circuit and
// its name, the autosave comes back untitled, and the unsaved-changes question
// lets a command go on only when nothing would be lost.
#include "libqvxcommon/testing/TempFolder.h"
#include "switch/core/CircuitSession.h"
#include "switch/model/DecalHandlers.h"
#include "switch/model/DefaultCircuit.h"
#include "switch/model/ModelState.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

namespace qvx::app::sw {
namespace {

// Gives each test its own folder, editor and session, with a model that starts from its initial
// state.
class SessionTest : public ::testing::Test {
protected:
    SessionTest()
    {
        // Part of the model's state lives outside the editor, such as the table of used lines, so
        // it is reset before the test adds anything.
        ResetModelState();
        AddStandardHandlers(editor.GetCircuit());
    }
    // Runs while the members still exist, so the parts are removed from a complete editor.
    ~SessionTest() override { editor.NewCircuit(); }

    std::string Text() const { return editor.GetCircuit().GetCircuitText(); }
    // A circuit file with the factory circuit.
    std::string DefaultFile(const std::string& name) { return folder.Write(name, std::string(kDefaultCircuitText)); }

    qvx::testsupport::TempFolder folder{"switch-session"};
    SchematicEditor editor;
    // Holds a reference to editor and therefore has to be declared after it: members are built in
    // this order and destroyed in reverse.
    CircuitSession session{editor};
};

TEST_F(SessionTest, AFileThatCannotBeReadKeepsTheCircuitAndItsName)
{
    std::string error;
    const std::string good = DefaultFile("good.qvxdrw");
    ASSERT_TRUE(session.Open(good, error)) << error;
    const std::string before = Text();
    EXPECT_FALSE(editor.GetCircuit().IsModified());
    EXPECT_EQ(session.FileTitle(), "good.qvxdrw");

    // Two ways to fail: a path that does not exist, and one that exists but is a folder.
    for (const std::string& bad : {folder.File("missing.qvxdrw"), folder.Path()}) {
        EXPECT_FALSE(session.Open(bad, error)) << bad;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(Text(), before) << bad;
        EXPECT_EQ(session.FileName(), good) << bad;
    }
    // So Save still writes the circuit into its own file, not an empty one.
    ASSERT_TRUE(session.Save(session.FileName(), error)) << error;
    // Reads the file back from disk, since a true result from Save does not show what was written.
    std::ifstream in(good);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, before);
}

TEST_F(SessionTest, AFirstStartShowsTheFactoryCircuitUntitledAndUnmodified)
{
    // Starts from execute mode, so that the check for edit mode below shows a real change.
    editor.SetMode(SchematicEditor::kModeExecute);
    session.StartWithDefaultCircuit();
    EXPECT_EQ(Text(), std::string(kDefaultCircuitText));
    EXPECT_FALSE(editor.GetCircuit().IsModified());
    EXPECT_EQ(editor.GetCircuit().UndoDepth(), 0u) << "no undo back to an empty canvas";
    EXPECT_EQ(editor.GetMode(), SchematicEditor::kModeEdit);
    EXPECT_TRUE(session.FileName().empty());
    EXPECT_EQ(editor.GetCircuit().NewDecalName(), "P28") << "new parts are named after the loaded ones";
}

TEST_F(SessionTest, AFailedSaveKeepsTheNameAndTheModifiedMark)
{
    std::string error;
    ASSERT_TRUE(session.Open(DefaultFile("a.qvxdrw"), error));
    // Deleting all parts is a simple way to an edited circuit whose modified mark must survive the
    // failed save.
    editor.SelectAll();
    ASSERT_TRUE(editor.DeleteSelection());
    ASSERT_TRUE(editor.GetCircuit().IsModified());
    // The folder is missing, so the write fails whatever rights the user running the test has.
    EXPECT_FALSE(session.Save(folder.File("no-such-folder/b.qvxdrw"), error));
    EXPECT_EQ(session.FileTitle(), "a.qvxdrw");
    EXPECT_TRUE(editor.GetCircuit().IsModified());
    // The same session then saves to a good path, and only now do the name and the mark change
    // together.
    ASSERT_TRUE(session.Save(folder.File("b.qvxdrw"), error)) << error;
    EXPECT_EQ(session.FileTitle(), "b.qvxdrw");
    EXPECT_FALSE(editor.GetCircuit().IsModified());
}

TEST_F(SessionTest, TheAutosaveComesBackAsAnUntitledCircuit)
{
    std::string error;
    editor.LoadDefaultCircuit();
    const std::string drawn = Text();
    const std::string autosave = folder.File(".autosave-QVX1.qvxdrw");
    ASSERT_TRUE(session.WriteAutosave(autosave, error)) << error;
    EXPECT_TRUE(session.FileName().empty()) << "writing the autosave names nothing";

    // A second editor with its own handlers plays the next run of the program.
    SchematicEditor next;
    AddStandardHandlers(next.GetCircuit());
    editor.NewCircuit(); // the parts of the first run are gone, as in a new process
    CircuitSession restored(next);
    ASSERT_TRUE(restored.RestoreAutosave(autosave));
    EXPECT_EQ(next.GetCircuit().GetCircuitText(), drawn);
    EXPECT_TRUE(restored.FileName().empty()) << "Save must ask for a file, not write into the autosave";
    // Fails after a circuit is already on the canvas, so the next check shows that a failed
    // restore does not empty it.
    EXPECT_FALSE(restored.RestoreAutosave(folder.File("none.qvxdrw")));
    EXPECT_EQ(next.GetCircuit().GetCircuitText(), drawn);
    // The fixture empties only its own editor, so this one is emptied by hand.
    next.NewCircuit();
}

TEST_F(SessionTest, AReplacedCircuitIsNeverLostWithoutTheUsersWord)
{
    using Answer = CircuitSession::Answer;
    struct Case {
        const char* what;
        // This field and the next three set up a row; the last three say what must come out of it.
        bool modified;
        Answer answer;
        bool choosesFile;
        bool folderWritable;
        bool goesOn;
        bool asked;
        bool reported;
    };
    // The first row answers Cancel and still goes on, which shows that the answer plays no part
    // without changes. The last two rows fail at different points: no file chosen, which is not
    // reported, and a file that cannot be written, which is.
    const Case cases[] = {
        {"unchanged: no question", false, Answer::Cancel, false, true, true, false, false},
        {"cancel", true, Answer::Cancel, true, true, false, true, false},
        {"discard", true, Answer::Discard, false, true, true, true, false},
        {"save, file chosen", true, Answer::Save, true, true, true, true, false},
        {"save, file choice cancelled", true, Answer::Save, false, true, false, true, false},
        {"save fails: the circuit stays", true, Answer::Save, true, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A row may leave the circuit modified or saved, so each one starts again from an empty,
        // unmodified canvas.
        editor.NewCircuit();
        editor.GetCircuit().ClearHistory();
        editor.GetCircuit().MarkSaved();
        // Loading the default circuit sets the modified mark, and no MarkSaved follows here.
        if (c.modified)
            editor.LoadDefaultCircuit();
        const std::string before = Text();
        bool asked = false;
        bool reported = false;
        // The folder "gone" is never created, so a save into it fails.
        const std::string target = c.folderWritable ? folder.File("saved.qvxdrw") : folder.File("gone/saved.qvxdrw");
        CircuitSession::Questions questions{
            [&] {
                asked = true;
                return c.answer;
            },
            [&] { return c.choosesFile ? target : std::string(); },
            [&](const std::string&, const std::string&) { reported = true; },
        };
        // Has to come before the two checks below, since the callbacks set their flags during this
        // call.
        EXPECT_EQ(session.MayReplaceCircuit(questions), c.goesOn);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(reported, c.reported);
        EXPECT_EQ(Text(), before) << "the question never changes the circuit";
    }
}

// What the canvas shows in the status line, as the editor tells it.
struct StatusLine : SchematicListener {
    void StatusMessage(const std::string& text) override
    {
        shown = text;
        ++calls;
    }
    // Differs from the empty text, so an empty status line can only come from a message that was
    // really sent.
    std::string shown = "(nothing)";
    // Tells a message that repeats the same text from no message at all.
    int calls = 0;
};

// The refusals of a file stay in the status line until the next circuit replaces
// them: a file taken whole, a new circuit, the factory circuit, the autosave.
TEST_F(SessionTest, TheNextCircuitReplacesTheRefusalsOfTheLastFile)
{
    StatusLine status;
    editor.SetListener(&status);
    std::string error;
    // Each of the three lines is refused: a position far too large, a line to a part P77 the file
    // does not have, and a word that is no record. The status names the first and counts all
    // three.
    const std::string bad = folder.Write("bad.qvxdrw", "DRIVER,P1,99999999999,-5,7\nLINE,P1:9,P77:0\nGARBAGE\n");
    const std::string good = DefaultFile("good.qvxdrw");
    // The ways to replace a circuit, each run after a fresh load of the bad file. Since
    // std::function can hold lambdas of different types, they fit one table.
    const struct {
        const char* what;
        std::function<void()> replace;
    } steps[] = {
        {"a file taken whole", [&] { EXPECT_TRUE(session.Open(good, error)) << error; }},
        {"a new circuit", [&] { session.New(); }},
        {"the factory circuit", [&] { session.StartWithDefaultCircuit(); }},
        {"the autosave", [&] { EXPECT_TRUE(session.RestoreAutosave(good)); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // Succeeds in spite of the refusals: Open returns false only when the file could not be
        // read.
        ASSERT_TRUE(session.Open(bad, error)) << error;
        EXPECT_EQ(status.shown, "Line 1: the position lies outside the drawing (3 records refused)");
        EXPECT_EQ(editor.GetCircuit().GetStatusMessage(), status.shown);
        // Taken after the bad load, so that only messages sent by the replacing step count.
        const int before = status.calls;
        step.replace();
        EXPECT_GT(status.calls, before) << "the canvas is told";
        EXPECT_EQ(status.shown, "");
        EXPECT_EQ(editor.GetCircuit().GetStatusMessage(), "");
    }
    // A refusal after a good load is still shown.
    ASSERT_TRUE(session.Open(bad, error)) << error;
    EXPECT_NE(status.shown.find("records refused"), std::string::npos) << status.shown;
    // The listener is a local that ends with this test, while the fixture's destructor still
    // empties the editor afterwards.
    editor.SetListener(nullptr);
}

TEST(CircuitFileNames, TheExtensionIsAddedOnlyWhenTheNameHasNone)
{
    // The third row has its dot in the folder and still gets the extension; the fourth keeps a
    // foreign one.
    const std::pair<const char*, const char*> cases[] = {
        {"/tmp/test", "/tmp/test.qvxdrw"},
        {"/tmp/test.qvxdrw", "/tmp/test.qvxdrw"},
        {"/tmp/a.b/test", "/tmp/a.b/test.qvxdrw"},
        {"/tmp/test.txt", "/tmp/test.txt"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(WithCircuitExtension(path), expected) << path;
}

} // namespace
} // namespace qvx::app::sw
