// The switch editor's frame in process over the test server: sends to the
// analyzer, drawing with the mouse, undo and redo, files and the autosave, the
// send dialog and its console, the text and settings dialogs. Screenshots go to
// the test output folder (qvx_switch/).
#include "libqvxcommon/gui/SettingsBook.h"
#include "libqvxcommon/gui/wxOutBar.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/ModalDialogAnswerer.h"
#include "switch/core/PaletteRules.h"
#include "switch/gui/Console.h"
#include "switch/gui/SendDialog.h"
#include "switch/gui/SettingsDialog.h"
#include "switch/gui/wxSchematic.h"
#include "switch/model/DataDecals.h"
#include "switch/model/DefaultCircuit.h"
#include "switch/model/TextDecals.h"
#include "switch/tests/gui/SwitchFrameFixture.h"
#include "viewer/frame/core/ViewLanguage.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <filesystem>

namespace qvx::app::sw::test {
namespace {

using qvx::guitest::ProcessEvents;
using qvx::guitest::WaitUntil;

// The default circuit compiled with the probe behind the input.
const std::string kDefaultCommands = "3000S030AS030BS0055S1055S0022S1022S0033S1033S0000S1000S0011S1011S"
                                     "0044S1044S0066S1066S0077S1077S0029S1022S0018S1011S";
// The two parts carry no LINE record, so a circuit loaded from this text starts with two parts and
// no wires. The names P1 and P2 are what the tests hand to ConnectorAt and FindDecalByName.
const std::string kTwoParts = "RS232INPUT,P1,100,100,2,TxD\nRS232OUTPUT,P2,400,300,2,TxD\n";

// The keyword must match in full: "INPUT" does not count an RS232INPUT, and RS232DATA and
// RS232DATB are counted apart. A type that is absent gives 0.
std::size_t CountParts(Circuit& circuit, const std::string& type)
{
    std::size_t n = 0;
    for (const auto& part : circuit.Parts())
        n += part->GetTypeKeyword() == type ? 1 : 0;
    return n;
}

// A wire has two ends, so it is counted from its output end alone; taking every connector with a
// partner would count it twice. An output without a partner adds nothing.
std::size_t CountWires(Circuit& circuit)
{
    std::size_t n = 0;
    for (const auto& part : circuit.Parts())
        for (int i = 0; i < part->GetConnectorCount(); ++i)
            n += part->GetConnector(i)->IsOutput() && part->GetConnector(i)->GetPartner() ? 1 : 0;
    return n;
}

// Follows the sends in order: the factory tool gives entry 0, execute mode entry 1, and the
// refused commands must leave the count at 2. The link is closed last, because nothing after that
// can reach the server.
TEST(SwitchFrame, TheFactoryToolAndF4SendTheirCommandsAndTheLogSaysSo)
{
    qvx::testing::TestServer server;
    SwitchFrame frame(server);
    EXPECT_NE(frame.LogText().find("0001 : The log window gives you a feedback"), std::string::npos);
    EXPECT_EQ(frame->GetTitle(), "QVX00042 - Switch Editor - ");

    frame.Command(AppFrame::kFactoryId);
    // The wait comes before the text is read, because the send has to arrive at the server first.
    // It is an ASSERT since the next line indexes the list and would read past its end if nothing
    // came.
    ASSERT_TRUE(frame.WaitForSentCount(1));
    EXPECT_EQ(frame.SentTexts()[0], "2000S");
    EXPECT_EQ(frame->Canvas()->GetCircuit().GetCircuitText(), std::string(kDefaultCircuitText));
    Shot("default-circuit");

    frame.Command(AppFrame::kExecuteModeId);
    ASSERT_TRUE(frame.WaitForSentCount(2));
    EXPECT_EQ(frame.SentTexts()[1], kDefaultCommands);
    EXPECT_TRUE(frame->SendDialogFor(0)->IsEnabled());
    EXPECT_NE(frame.LogText().find("Transmit/Execute circuit => Analyzer"), std::string::npos);
    // In execute mode undo and the factory tool do nothing.
    frame.Command(AppFrame::kFactoryId);
    frame.Command(AppFrame::kUndoId);
    EXPECT_EQ(frame.SentTexts().size(), 2u);
    EXPECT_EQ(frame->Canvas()->GetCircuit().GetCircuitText(), std::string(kDefaultCircuitText));
    frame.Command(AppFrame::kEditModeId);
    EXPECT_FALSE(frame->SendDialogFor(0)->IsEnabled());

    // The link goes down: the sends fail, and the log says so.
    server.CloseControlServer();
    // A send just after the close may still go out before the break is noticed, so execute mode is
    // asked for up to three times. The loop ends as soon as the log holds the refusal.
    for (int i = 0; i < 3 && frame.LogText().find("Not sent: no connection") == std::string::npos; ++i)
        frame.Command(AppFrame::kExecuteModeId);
    EXPECT_NE(frame.LogText().find("Not sent: no connection to the server"), std::string::npos);
}

// Draws P1, bend, bend, P2 with the mouse and then checks the result, its undo and its redo by the
// same counts, so that a redo which lost a node or a wire would show.
TEST(SwitchFrame, TwoBendsMakeTwoNodesThreeWiresAndOneUndoStep)
{
    qvx::testsupport::TempFolder folder("switch-draw");
    qvx::testing::TestServer server;
    SwitchFrame frame(server);
    // The answer is queued before the command, because the command asks for the file while it runs
    // and takes the answer from this list.
    frame.dialogs->openAnswers.push_back(folder.Write("two.qvxdrw", kTwoParts));
    frame.Command(AppFrame::kOpenId);
    Circuit& circuit = frame->Canvas()->GetCircuit();
    ASSERT_EQ(circuit.Parts().size(), 2u);
    // Taken after the load, so that whatever depth the load leaves is the base and the check below
    // measures the line alone.
    const std::size_t undoBefore = circuit.UndoDepth();

    frame.Command(AppFrame::kDrawModeId);
    // The press on the connector of P1 starts the line, the presses on empty canvas at (250,100)
    // and (250,300) set the bends, and the press on the connector of P2 ends it. The moves between
    // them only drag the loose end.
    frame.Click(frame.ConnectorAt("P1", 0));
    frame.Click(wxPoint(250, 100));
    frame.Move(wxPoint(250, 250));
    frame.Click(wxPoint(250, 300));
    frame.Move(wxPoint(330, 300));
    frame->OnTick(false);
    Shot("drawing-a-line");
    // The state names an output although P1 is an RS232INPUT: an input of the device feeds the
    // circuit, so its connector is an output inside the drawing.
    EXPECT_EQ(frame->Canvas()->Editor().GetState(), SchematicEditor::kStateLineFromOutput);
    frame.Click(frame.ConnectorAt("P2", 0));

    // Two bends give two nodes, and the wires run P1 to node, node to node and node to P2, which
    // makes three. All of it has to go into a single undo step.
    EXPECT_EQ(CountParts(circuit, "NODE"), 2u);
    EXPECT_EQ(CountWires(circuit), 3u);
    EXPECT_EQ(circuit.UndoDepth(), undoBefore + 1);
    EXPECT_TRUE(circuit.IsModified());
    // The tick brings the title up to date with the modified state, so it has to run before the
    // star is looked for.
    frame->OnTick(false);
    EXPECT_EQ(frame->GetTitle().substr(0, 1), "*");
    Shot("line-drawn");

    // One undo has to take away both nodes and the three wires together, leaving the two parts of
    // the file. The depth is then the one from the load, which counts as unchanged, so the star
    // goes too.
    frame.Command(AppFrame::kUndoId);
    EXPECT_EQ(circuit.Parts().size(), 2u);
    EXPECT_EQ(CountWires(circuit), 0u);
    frame->OnTick(false);
    EXPECT_NE(frame->GetTitle().substr(0, 1), "*") << "undo back to the saved depth";
    frame.Command(AppFrame::kRedoId);
    EXPECT_EQ(CountParts(circuit, "NODE"), 2u);
    EXPECT_EQ(CountWires(circuit), 3u);
    EXPECT_NE(frame.LogText().find("Undo last changes"), std::string::npos);
    EXPECT_NE(frame.LogText().find("Redo last undo"), std::string::npos);
}

// Two ways to give up a half-drawn line: deleting the parts under it and pressing Escape. Both
// must clear the pending connector as well as the nodes, since a connector kept after its part is
// gone would be used by the next mouse event.
TEST(SwitchFrame, DeletingDuringALineAndEscapeLeaveNoBendsAndNoDanglingLine)
{
    qvx::testsupport::TempFolder folder("switch-delete");
    qvx::testing::TestServer server;
    SwitchFrame frame(server);
    frame.dialogs->openAnswers.push_back(folder.Write("two.qvxdrw", kTwoParts));
    frame.Command(AppFrame::kOpenId);
    Circuit& circuit = frame->Canvas()->GetCircuit();

    frame.Command(AppFrame::kDrawModeId);
    frame.Click(frame.ConnectorAt("P1", 0));
    frame.Click(wxPoint(250, 100));
    frame.Click(wxPoint(250, 200));
    // The nodes are already in the circuit while the line is still pending, so Select All takes
    // them together with P1 and P2.
    EXPECT_EQ(CountParts(circuit, "NODE"), 2u);
    // Select everything while the line is pending, then delete through the menu.
    frame.Command(AppFrame::kSelectAllId);
    frame.Command(AppFrame::kDeleteId);
    frame.Move(wxPoint(300, 300));
    frame.Click(wxPoint(320, 320)); // a press after the delete must find no stale line
    EXPECT_EQ(frame->Canvas()->Editor().GetPendingConnector(), nullptr);
    EXPECT_EQ(CountParts(circuit, "NODE"), 0u);

    // Before the delete the circuit held four parts, two from the file and two bends. The undo
    // must bring back two, because bends enter the undo history only with a finished line.
    frame.Command(AppFrame::kUndoId);
    ASSERT_EQ(circuit.Parts().size(), 2u) << "the delete was one step, the bends were never in it";
    frame.Command(AppFrame::kDrawModeId);
    frame.Click(frame.ConnectorAt("P1", 0));
    frame.Click(wxPoint(250, 100));
    // The outcome is checked after the second Escape, so the test does not fix what the first one
    // does by itself. In the end neither the bend nor the pending line may remain.
    qvx::guitest::PressKey(frame->Canvas(), WXK_ESCAPE);
    qvx::guitest::PressKey(frame->Canvas(), WXK_ESCAPE);
    EXPECT_EQ(CountParts(circuit, "NODE"), 0u);
    EXPECT_EQ(frame->Canvas()->Editor().GetPendingConnector(), nullptr);
}

// One session runs through the whole test, and each step builds on the file name, undo history and
// modified state the step before left behind. Moving a step changes what the later ones find.
TEST(SwitchFrame, FilesKeepTheCircuitOnFailureAndAskBeforeReplacingChanges)
{
    qvx::testsupport::TempFolder folder("switch-files");
    qvx::testing::TestServer server;
    SwitchFrame frame(server);
    // The reference is kept across Open, New and Undo, which change the contents of this circuit
    // and do not put another object in its place.
    Circuit& circuit = frame->Canvas()->GetCircuit();
    const std::string first = folder.Write("first.qvxdrw", std::string(kDefaultCircuitText));
    frame.dialogs->openAnswers.push_back(first);
    frame.Command(AppFrame::kOpenId);
    EXPECT_NE(frame.LogText().find("Load circuit 'first.qvxdrw' (Press F4 to apply)"), std::string::npos);
    EXPECT_EQ(frame->GetTitle(), "QVX00042 - Switch Editor - first.qvxdrw");

    // A file that vanished between the dialog and the load: circuit and name stay.
    const std::string gone = folder.Write("gone.qvxdrw", kTwoParts);
    std::filesystem::remove(gone);
    frame.dialogs->openAnswers.push_back(gone);
    frame.Command(AppFrame::kOpenId);
    EXPECT_EQ(circuit.GetCircuitText(), std::string(kDefaultCircuitText));
    EXPECT_EQ(frame->Session().FileName(), first);

    // A change, then Open: the question comes; Cancel keeps everything.
    frame.Command(AppFrame::kSelectAllId);
    frame.Command(AppFrame::kDeleteId);
    frame.dialogs->unsavedAnswers.push_back(CircuitSession::Answer::Cancel);
    frame.Command(AppFrame::kOpenId);
    EXPECT_EQ(frame.dialogs->unsavedAsked, 1);
    EXPECT_TRUE(circuit.Parts().empty());

    // New asks too; "save first" into a folder that does not exist keeps the circuit.
    frame.dialogs->unsavedAnswers.push_back(CircuitSession::Answer::Save);
    frame.dialogs->saveAnswers.push_back(folder.File("missing/x.qvxdrw"));
    frame.Command(AppFrame::kNewId);
    EXPECT_EQ(frame.dialogs->unsavedAsked, 2);
    EXPECT_TRUE(frame.dialogs->saveAnswers.empty()) << "the save file was asked for";
    EXPECT_EQ(frame->Session().FileName(), first) << "nothing chosen was usable: no save, no new";
    EXPECT_TRUE(circuit.IsModified());

    // Save As without an extension adds it; Save writes into the current file.
    frame.dialogs->saveAnswers.push_back(folder.File("test"));
    frame.Command(AppFrame::kSaveAsId);
    EXPECT_EQ(frame->Session().FileName(), folder.File("test.qvxdrw"));
    EXPECT_EQ(ReadFile(folder.File("test.qvxdrw")), circuit.GetCircuitText());
    // The undo history outlives the save: the undo brings the deleted parts back, and Save then
    // writes the default circuit over the empty one without a dialog, because the session now has
    // a name.
    frame.Command(AppFrame::kUndoId);
    frame.Command(AppFrame::kSaveId);
    EXPECT_EQ(ReadFile(folder.File("test.qvxdrw")), std::string(kDefaultCircuitText));
    EXPECT_NE(frame.LogText().find("Save circuit '" + folder.File("test.qvxdrw") + "'"), std::string::npos);
    // Save without a file name and a cancelled dialog: nothing happens.
    frame.dialogs->unsavedAnswers.push_back(CircuitSession::Answer::Discard);
    frame.Command(AppFrame::kFactoryId);
    frame.Command(AppFrame::kNewId);
    EXPECT_TRUE(frame->Session().FileName().empty());
    // An empty path stands for a cancelled dialog. New has just cleared the file name, which is
    // why Save has to ask at all; the emptied list shows that it did.
    frame.dialogs->saveAnswers.push_back("");
    frame.Command(AppFrame::kSaveId);
    EXPECT_TRUE(frame.dialogs->saveAnswers.empty());
}

// The refusals of a file stay in the status line only until the next circuit: a file
// taken whole or a new circuit brings the hint of the mode back.
TEST(SwitchFrame, TheNextCircuitReplacesTheRefusalsInTheStatusLine)
{
    qvx::testsupport::TempFolder folder("switch-refusals");
    qvx::testing::TestServer server;
    SwitchFrame frame(server);
    frame->OnTick(false);
    const std::string hint = "Leftclick to select/move decal";
    // Reads the status line anew at each call, since the text changes between the checks.
    const auto statusText = [&] { return frame->GetStatusBar()->GetStatusText(0).utf8_string(); };
    ASSERT_EQ(statusText(), hint);
    // Each of the three records is refused for a reason of its own: a coordinate of 99999999999
    // that does not even fit 32 bits, a line between connectors that do not exist, and a word that
    // is no record. The status line names the first and gives the total, 3.
    const std::string bad = folder.Write("bad.qvxdrw", "DRIVER,P1,99999999999,-5,7\nLINE,P1:9,P77:0\nGARBAGE\n");
    const std::string good = folder.Write("good.qvxdrw", std::string(kDefaultCircuitText));
    // The same bad file is loaded in both rounds, and then once a good file and once a new circuit
    // takes its place, so both ways of clearing the message start from the same state.
    const int replacements[] = {AppFrame::kOpenId, AppFrame::kNewId};
    for (const int replace : replacements) {
        frame.dialogs->openAnswers.push_back(bad);
        frame.Command(AppFrame::kOpenId);
        frame->OnTick(false);
        EXPECT_EQ(statusText(), "Line 1: the position lies outside the drawing (3 records refused)");
        // New chooses no file, so an answer is queued for Open alone; otherwise it would be left
        // over in the list.
        const bool open = replace == AppFrame::kOpenId;
        if (open) {
            Shot("refused-file");
            frame.dialogs->openAnswers.push_back(good);
        }
        frame.Command(replace);
        frame->OnTick(false);
        EXPECT_EQ(statusText(), hint) << (open ? "open" : "new");
        if (open)
            Shot("next-file");
    }
}

// The inner blocks matter: each frame is destroyed at the end of its block, and the file is looked
// for after that, so a write on closing is covered as well.
TEST(SwitchFrame, TheAutosaveIsWrittenOnlyByAFrameThatOwnsItAndComesBackUntitled)
{
    qvx::testsupport::TempFolder folder("switch-autosave");
    qvx::testing::TestServer server;
    const std::string autosave = folder.File(".autosave-QVX00042.qvxdrw");
    {
        SwitchFrame refused(server); // never passed the single-instance check
        refused.Command(AppFrame::kFactoryId);
    }
    EXPECT_FALSE(std::filesystem::exists(autosave));
    {
        // The third argument is what makes this frame the owner of the autosave. The frame above
        // got none and must leave no file behind, although it ran the same command.
        SwitchFrame frame(server, {}, autosave);
        frame.Command(AppFrame::kFactoryId);
    }
    ASSERT_TRUE(std::filesystem::exists(autosave));
    // No command is given to this frame: the circuit must already be there from the autosave of
    // the previous one. The path of the autosave must not become the session's file name, or Save
    // would write into it without asking.
    SwitchFrame next(server, {}, autosave);
    EXPECT_EQ(next->Canvas()->GetCircuit().GetCircuitText(), std::string(kDefaultCircuitText));
    EXPECT_TRUE(next->Session().FileName().empty());
    EXPECT_EQ(next->GetTitle(), "QVX00042 - Switch Editor - ");
    const std::string saveAs = folder.File("mine.qvxdrw");
    next.dialogs->saveAnswers.push_back(saveAs);
    next.Command(AppFrame::kSaveId);
    EXPECT_EQ(next->Session().FileName(), saveAs) << "Save asked for a file instead of writing the autosave";
}

// Each send is checked by its place in the server's list, so the numbers run on through the test.
// Input that must send nothing is proven by the next entry having the expected index.
TEST(SwitchFrame, TheDataSourceOpensItsSendDialogWhoseLinesReachTheServer)
{
    qvx::testing::TestServer server;
    SwitchFrame frame(server);
    frame.Command(palette::kDataOut);
    Circuit& circuit = frame->Canvas()->GetCircuit();
    auto* data = circuit.FindDecalByType(wxPD_Data::kKeyword);
    ASSERT_NE(data, nullptr);
    frame.Command(AppFrame::kExecuteModeId);
    ASSERT_TRUE(frame.WaitForSentCount(1));
    // A copy of the position, since it is used for clicks up to the end of the test, after the
    // part may have changed.
    const Point anchor = data->GetPosition();
    // In execute mode the click operates the part instead of selecting it, which sends the second
    // command text and opens the dialog.
    frame.Click(wxPoint(anchor.x + 20, anchor.y)); // operate the transmitter
    ASSERT_TRUE(frame.WaitForSentCount(2));
    SendDialog* dialog = frame->SendDialogFor(0);
    ASSERT_TRUE(WaitUntil([&] { return dialog->IsShown(); }));
    EXPECT_NE(frame.LogText().find("Apply action RS232DATA => Analyzer"), std::string::npos);

    // The toolkit's own text insertion does not run for these events: the test
    // puts the typed text in place and gives the keys the console handles.
    Console* console = dialog->GetConsole();
    console->SetFocus();
    // ChangeValue sets the text without raising a text event, unlike SetValue, so the console
    // learns of the line only through the Return key that follows.
    console->ChangeValue("AB");
    console->SetInsertionPointEnd();
    qvx::guitest::PressKey(console, WXK_RETURN, 13);
    ASSERT_TRUE(frame.WaitForSentCount(3));
    // A and B go out as their hex codes, 41U and 42U, between the same leading and closing
    // commands as in the later sends. The Return adds no code of its own.
    EXPECT_EQ(frame.SentTexts()[2], "150U100U110U41U42U158U");
    Shot("send-dialog");

    // A line whose commands the server would not take is refused, not sent.
    console->ChangeValue(wxString(30000, 'A'));
    console->SetInsertionPointEnd();
    qvx::guitest::PressKey(console, WXK_RETURN, 13);
    EXPECT_NE(frame.LogText().find("Not sent: 90016 bytes of commands are more than the server takes"),
              std::string::npos);
    console->ChangeValue("");

    // Direct input: each key at once; a character beyond one byte sends nothing.
    dialog->SetInputMode(2);
    // Both presses carry the key code 'A'; the character beside it decides what is sent, 41U with
    // Shift and 61U without.
    qvx::guitest::PressKey(console, 'A', 'A', wxMOD_SHIFT);
    ASSERT_TRUE(frame.WaitForSentCount(4));
    EXPECT_EQ(frame.SentTexts()[3], "150U100U110U41U158U");
    qvx::guitest::PressKey(console, 'A', 'a');
    ASSERT_TRUE(frame.WaitForSentCount(5));
    EXPECT_EQ(frame.SentTexts()[4], "150U100U110U61U158U");
    qvx::guitest::PressKey(console, 0, wxUniChar(0x416));
    // Expert: the hex filter refuses G before anything sees it, and clears the text.
    console->ChangeValue("old");
    dialog->SetInputMode(3);
    EXPECT_EQ(console->GetValue(), "");
    qvx::guitest::PressKey(console, 'G', 'G', wxMOD_SHIFT);
    console->ChangeValue("5");
    console->SetInsertionPointEnd();
    qvx::guitest::PressKey(console, WXK_RETURN, 13);
    ASSERT_TRUE(frame.WaitForSentCount(6));
    // In this mode the text is read as a hex value and not as a character: 5 gives 180U005U, where
    // the character 5 would have given 35U.
    EXPECT_EQ(frame.SentTexts()[5], "150U100U110U180U005U158U") << "nothing was sent for the Cyrillic key or G";

    // The close box hides the dialog; the transmitter shows it closed.
    dialog->Close();
    ProcessEvents();
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_FALSE(static_cast<wxPD_Data*>(circuit.FindDecalByType(wxPD_Data::kKeyword))->GetState());
    // Deleting the transmitter while its dialog is open hides the dialog.
    frame.Click(wxPoint(anchor.x + 20, anchor.y));
    ASSERT_TRUE(WaitUntil([&] { return dialog->IsShown(); }));
    frame.Command(AppFrame::kEditModeId);
    // After the switch to edit mode the same click selects the part instead of operating it, and
    // that selection is what Delete acts on.
    frame.Click(wxPoint(anchor.x + 20, anchor.y));
    frame.Command(AppFrame::kDeleteId);
    EXPECT_FALSE(dialog->IsShown());
}

TEST(SwitchFrame, PaletteItemsAddPartsAndTheDataItemsFollowTheFreeChannels)
{
    qvx::testing::TestServer server;
    SwitchFrame frame(server);
    Circuit& circuit = frame->Canvas()->GetCircuit();
    // Looks the item up by its label at each call. The cast in the last return is needed because
    // both returns of the lambda must have the same type, and a bare nullptr has another.
    auto dataOutItem = [&] {
        for (wxWindow* child : frame->Palette()->GetChildren())
            if (auto* item = dynamic_cast<qvx::app::wxOutBarItem*>(child); item && item->GetItemLabel() == "Data Out")
                return item;
        return static_cast<qvx::app::wxOutBarItem*>(nullptr);
    };
    ASSERT_NE(dataOutItem(), nullptr);
    // The first command adds RS232DATA, the second RS232DATB, and the third finds both channels
    // taken and adds nothing, so two parts are left and the item is disabled.
    for (int i = 0; i < 3; ++i)
        frame.Command(palette::kDataOut);
    EXPECT_EQ(CountParts(circuit, "RS232DATA"), 1u);
    EXPECT_EQ(CountParts(circuit, "RS232DATB"), 1u);
    EXPECT_EQ(circuit.Parts().size(), 2u);
    EXPECT_FALSE(dataOutItem()->IsEnabled());

    frame.Command(palette::kFirstInputLine + 2);
    EXPECT_EQ(CountParts(circuit, "RS232INPUT"), 1u);
    EXPECT_NE(frame.LogText().find("Add input decal RxD"), std::string::npos);
    frame.Command(palette::kHigh);
    EXPECT_NE(frame.LogText().find("Add part decal INPUT +5V"), std::string::npos);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(circuit.FindDecalByType("INPUT")->GetPosition(), (Point{20, 20}));

    frame.Command(AppFrame::kEditModeId);
    frame.Click(wxPoint(60, 10)); // nothing there: clears the selection
    frame.Command(AppFrame::kSelectAllId);
    // Removing the parts frees both channels, and the item has to follow the circuit and be
    // enabled again without another palette command.
    frame.Command(AppFrame::kDeleteId);
    EXPECT_TRUE(circuit.Parts().empty());
    EXPECT_TRUE(dataOutItem()->IsEnabled()) << "both channels are free again";
    Shot("palette");
}

TEST(SwitchFrame, TextPartsAreAddedAndEditedAsUndoSteps)
{
    qvx::testing::TestServer server;
    SwitchFrame frame(server);
    // The flag in front says whether the dialog was confirmed. With false the contents are ignored
    // and no part may be added.
    frame.dialogs->textAnswers.push_back({false, {}});
    frame.Command(palette::kText);
    Circuit& circuit = frame->Canvas()->GetCircuit();
    EXPECT_TRUE(circuit.Parts().empty()) << "cancelled";
    // The fields are the text, the size, the foreground and the background. The text holds one
    // backslash, doubled for C++, and that backslash separates the lines of the part.
    frame.dialogs->textAnswers.push_back({true, {"Hello\\World", 2, 4, 3}});
    frame.Command(palette::kText);
    auto* text = dynamic_cast<wxPD_Text*>(circuit.FindDecalByType(wxPD_Text::kKeyword));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetLines(), (std::vector<std::string>{"Hello", "World"}));
    EXPECT_EQ(text->GetSizeIndex(), 2);
    EXPECT_EQ(text->GetForeground(), 4);
    EXPECT_EQ(text->GetBackground(), 3);

    const std::size_t depth = circuit.UndoDepth();
    frame.dialogs->textAnswers.push_back({true, {"Changed", 1, 0, 0}});
    const Point at = text->GetPosition();
    qvx::guitest::SendMouse(frame->Canvas(), wxEVT_RIGHT_DOWN, wxPoint(at.x + 2, at.y));
    ProcessEvents();
    // Every showing of the dialog is recorded, the cancelled one included: 0 is the cancel, 1 the
    // part being added and 2 this edit.
    ASSERT_EQ(frame.dialogs->textShown.size(), 3u);
    EXPECT_EQ(frame.dialogs->textShown[2].lines, "Hello\\World") << "the dialog shows the part";
    // Looked up again because the edit may have put another object in place of the part; the old
    // pointer is not relied on.
    text = dynamic_cast<wxPD_Text*>(circuit.FindDecalByType(wxPD_Text::kKeyword));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetLines(), (std::vector<std::string>{"Changed"}));
    EXPECT_EQ(circuit.UndoDepth(), depth + 1);
    Shot("text-part");
}

TEST(SwitchFrame, TheTappingOfTheSettingsDialogReachesTheNextCompileAndTheArguments)
{
    qvx::testing::TestServer server;
    // The remembered settings are shared by the whole process, so a value left by an earlier test
    // could otherwise decide what this dialog shows.
    SettingsDialog::Remembered().Reset();
    SwitchFrame frame(server, {"-t", "5"});
    EXPECT_EQ(frame->Tapping(), 5);
    frame.Command(AppFrame::kFactoryId);

    qvx::guitest::ModalDialogAnswerer answers;
    bool frontShown = false;
    // Runs while the dialog is open. It notes which button was set at first and then picks the
    // other one, so that Cancel has a change to throw away; the tapping must still be 5
    // afterwards.
    answers.Answer([&](wxDialog* dialog) {
        auto* front = wxDynamicCast(dialog->FindWindow(TappingPage::kBeforeOutputId), wxRadioButton);
        auto* behind = wxDynamicCast(dialog->FindWindow(TappingPage::kBehindInputId), wxRadioButton);
        frontShown = front != nullptr && front->GetValue();
        if (behind != nullptr)
            behind->SetValue(true);
        return wxID_CANCEL; // the close box: nothing is taken
    });
    frame.Command(AppFrame::kSettingsId);
    EXPECT_TRUE(frontShown) << "any value but 0 shows the probe in front of the output";
    EXPECT_EQ(frame->Tapping(), 5);

    // No button is touched here. The dialog shows 5 as the probe in front of the output, and
    // reading the buttons back gives 1, so confirming turns any value other than 0 into 1.
    answers.Answer([&](wxDialog* dialog) {
        dialog->TransferDataFromWindow(); // as Close does
        return wxID_OK;
    });
    frame.Command(AppFrame::kSettingsId);
    EXPECT_EQ(frame->Tapping(), 1);
    frame.Command(AppFrame::kExecuteModeId);
    ASSERT_TRUE(frame.WaitForSentCount(2));
    // The probe position shows in the compiled commands: behind the input the default circuit ends
    // in 0029S1022S0018S1011S, in front of the output in this text.
    EXPECT_NE(frame.SentTexts()[1].find("0029S1029S0018S1018S"), std::string::npos);

    // Counted before the command is sent, so that the wait ends on a new message and back() is not
    // an earlier one with the same code.
    const auto before = server.Messages(qvx::testing::WithCode(1, getpid())).size();
    server.SendCommand(4);
    ASSERT_TRUE(WaitUntil([&] { return server.Messages(qvx::testing::WithCode(1, getpid())).size() > before; }));
    EXPECT_NE(server.Messages(qvx::testing::WithCode(1, getpid())).back().message.GetArguments().find("-t1"),
              std::string::npos);
}

// The dialogs as the user sees them, each shown on its own for its picture.
TEST(SwitchDialogs, TheDialogsShowTheirContentsAndTheTextDialogKeepsItsLines)
{
    qvx::testing::TestServer server;
    SwitchFrame frame(server);
    auto showAndShoot = [](wxDialog* dialog, const std::string& name) {
        dialog->Show();
        qvx::guitest::SettleWindows();
        Shot(name);
        dialog->Hide();
    };
    // A 1 must select the button for the probe in front of the output. The dialog writes through
    // this pointer, so choosing the other button and transferring back must turn it into 0.
    std::int32_t tapping = 1;
    {
        SettingsDialog settings(frame.frame, wxID_ANY, &tapping);
        settings.TransferDataToWindow();
        showAndShoot(&settings, "settings-dialog");
        auto* front = wxDynamicCast(settings.FindWindow(TappingPage::kBeforeOutputId), wxRadioButton);
        ASSERT_NE(front, nullptr);
        EXPECT_TRUE(front->GetValue());
        wxDynamicCast(settings.FindWindow(TappingPage::kBehindInputId), wxRadioButton)->SetValue(true);
        settings.TransferDataFromWindow();
        EXPECT_EQ(tapping, 0);
    }
    {
        TextDecalDialog text(frame.frame, wxID_ANY, "Add Text");
        EXPECT_EQ(text.GetSizeChoice(), 0);
        // Each text must come back unchanged: two backslashes enclose an empty line, a trailing
        // one leaves an empty last line, and the last text has no break at all.
        for (const wxString lines : {"one\\\\three", "trailing\\", "plain"}) {
            text.SetLinesText(lines);
            EXPECT_EQ(text.GetLinesText(), lines);
        }
        text.SetLinesText("Switch\\matrix");
        text.SetForegroundChoice(3);
        text.SetBackgroundChoice(8);
        text.SetSizeChoice(9); // out of range: unchanged
        EXPECT_EQ(text.GetForegroundChoice(), 3);
        EXPECT_EQ(text.GetBackgroundChoice(), 8);
        EXPECT_EQ(text.GetSizeChoice(), 0);
        showAndShoot(&text, "text-dialog");
    }
    {
        DialogVeto veto(frame.frame, wxID_ANY, "");
        showAndShoot(&veto, "unsaved-changes-dialog");
    }
}

} // namespace
} // namespace qvx::app::sw::test

namespace qvx::app::sw::test {
namespace {

// Finds an item by its id and not by its label, so it works in the German window too. A missing id
// is recorded as a failure here, and the caller gets nullptr.
qvx::app::wxOutBarItem* PaletteItem(SwitchFrame& frame, int id)
{
    for (wxWindow* child : frame->Palette()->GetChildren())
        if (auto* item = dynamic_cast<qvx::app::wxOutBarItem*>(child); item && item->GetId() == id)
            return item;
    ADD_FAILURE() << "no palette item " << id;
    return nullptr;
}

TEST(SwitchFrame, EveryClickOnAPaletteItemPlacesAPartAlsoOnTheItemClickedLast)
{
    struct Case {
        int id;
        int clicks;
        const char* type;
        std::size_t parts; // of the type after the clicks
    };
    const Case cases[] = {
        {palette::kOff, 1, "INPUT", 1}, // the item added last, the first click after start
        {palette::kDataOut, 3, "RS232DATA", 1}, // then RS232DATB, then nothing: both channels used
        {palette::kInverter, 3, "DRIVER", 3},
        {palette::kSwitch, 2, "TOGGLE", 2},
    };
    // Each case gets a new server and frame, so its first click really is the first after the
    // start and parts of an earlier case cannot add to the count.
    for (const Case& c : cases) {
        qvx::testing::TestServer server;
        SwitchFrame frame(server);
        qvx::app::wxOutBarItem* item = PaletteItem(frame, c.id);
        ASSERT_NE(item, nullptr);
        for (int i = 0; i < c.clicks; ++i) {
            // The pointer is moved over the item before every press, as a user's would be, also
            // when the item is the one clicked last.
            qvx::guitest::Hover(item);
            qvx::guitest::Click(item, wxPoint(20, 20));
            ProcessEvents();
        }
        EXPECT_EQ(CountParts(frame->Canvas()->GetCircuit(), c.type), c.parts) << c.type;
        if (c.id == palette::kDataOut) {
            EXPECT_EQ(CountParts(frame->Canvas()->GetCircuit(), "RS232DATB"), 1u);
            EXPECT_FALSE(item->IsEnabled());
            Shot("palette-clicked");
        }
    }
}

TEST(SwitchFrame, TheWheelMovesThePaletteByOneItemANotch)
{
    qvx::testing::TestServer server;
    SwitchFrame frame(server);
    qvx::app::wxOutBar* bar = frame->Palette();
    // A short window, so that the palette has to scroll.
    frame->SetSize(wxSize(900, 300));
    qvx::guitest::SettleWindows();
    ASSERT_GT(bar->GetVirtualSize().y, bar->GetClientSize().y);
    // The view start is compared with heights in pixels here and below, which holds only as long
    // as the bar scrolls in units of one pixel.
    const int item = bar->GetItemSize().y;
    // Hands the event straight to the given window. A notch is 120, so -120 is one notch down and
    // -60 half of one. An event sent to an item must still scroll the bar around it.
    auto wheel = [&](wxWindow* target, int rotation) {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.SetEventObject(target);
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        event.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
        target->GetEventHandler()->ProcessEvent(event);
        ProcessEvents();
    };
    wheel(PaletteItem(frame, palette::kInput), -120);
    EXPECT_EQ(bar->GetViewStart().y, item) << "one notch down over an item";
    wheel(bar, -60);
    EXPECT_EQ(bar->GetViewStart().y, item) << "half a notch waits";
    // The two halves add up to a full notch, which moves the view from one item to two. Dropping
    // the first half would leave it at one.
    wheel(bar, -60);
    EXPECT_EQ(bar->GetViewStart().y, 2 * item);
    // Three notches up from the second item would go one beyond the top, so the position has to
    // stop at 0.
    wheel(bar, 3 * 120);
    EXPECT_EQ(bar->GetViewStart().y, 0) << "never above the first item";
    // Twenty notches are more than the palette has to scroll, so the view must stop where its
    // lower edge meets the end of the items.
    for (int i = 0; i < 20; ++i)
        wheel(bar, -120);
    EXPECT_EQ(bar->GetViewStart().y + bar->GetClientSize().y, bar->GetVirtualSize().y) << "the last item at the bottom";
    Shot("palette-scrolled");
}

// 900 x 600 with a window manager's title bar: every item shows, down to "Off".
TEST(SwitchFrame, ThePaletteFitsTheDefaultWindow)
{
    qvx::testing::TestServer server;
    SwitchFrame frame(server);
    qvx::app::wxOutBar* bar = frame->Palette();
    ASSERT_EQ(frame->GetSize(), wxSize(900, 600));
    // The toolkit may still be sizing the bars of a busy display: wait for the final layout.
    const auto fits = [&] {
        const wxRect last = PaletteItem(frame, palette::kOff)->GetRect();
        return bar->GetVirtualSize().y <= bar->GetClientSize().y && last.GetBottom() <= bar->GetClientSize().y;
    };
    EXPECT_TRUE(WaitUntil(fits)) << "items " << bar->GetVirtualSize().y << " px in a bar of " << bar->GetClientSize().y
                                 << " px: Off is out of sight (client " << frame->GetClientSize().y << ", status "
                                 << frame->GetStatusBar()->GetSize().y << ", palette top " << bar->GetPosition().y << ")";
    Shot("palette-fits");
}

TEST(SwitchFrame, TheCanvasKeysDoWhatTheirMenuEntriesDo)
{
    qvx::testsupport::TempFolder folder("switch-keys");
    qvx::testing::TestServer server;
    SwitchFrame frame(server);
    frame.dialogs->openAnswers.push_back(folder.Write("two.qvxdrw", kTwoParts));
    frame.Command(AppFrame::kOpenId);
    Circuit& circuit = frame->Canvas()->GetCircuit();
    wxPartDecal* part = circuit.FindDecalByName("P1");
    ASSERT_NE(part, nullptr);
    // The part's position is in the coordinates of the drawing; taking off the origin gives the
    // point on the canvas where the click must land.
    const Point at = part->GetPosition() - frame->Canvas()->Editor().GetOrigin();
    frame.Click(wxPoint(at.x + 5, at.y));
    ASSERT_TRUE(part->IsSelected());
    wxMenuBar* menus = frame->GetMenuBar();
    const int orientation = part->GetOrientation();

    struct Case {
        int keyCode;
        wxChar unicode;
        int modifiers;
        const char* what;
    };
    // The order counts: the entries form pairs that undo each other, so the part ends unflipped
    // and the grid ends shown, which the menu check after the loop starts from.
    const Case cases[] = {
        {'H', 'h', 0, "flip"},
        {'H', 'H', wxMOD_SHIFT, "flip back"},
        {'#', '#', 0, "grid off"},
        {'#', '#', 0, "grid on"},
    };
    for (const Case& c : cases) {
        // Both states are taken before the key, and each key must change its own, so the loop
        // needs no expected value per case.
        const bool flipped = part->GetOrientation() != orientation;
        const bool grid = frame->Canvas()->IsGridShown();
        qvx::guitest::PressKey(frame->Canvas(), c.keyCode, c.unicode, c.modifiers);
        ProcessEvents();
        if (c.keyCode == 'H') {
            EXPECT_NE(part->GetOrientation() != orientation, flipped) << c.what;
        } else {
            EXPECT_NE(frame->Canvas()->IsGridShown(), grid) << c.what;
            EXPECT_EQ(menus->IsChecked(AppFrame::kShowGridId), frame->Canvas()->IsGridShown()) << c.what;
        }
        if (std::string(c.what) == "grid off")
            Shot("keys-grid-off");
    }
    // The menu entry and the key toggle the same grid.
    frame.Command(AppFrame::kShowGridId);
    EXPECT_FALSE(frame->Canvas()->IsGridShown());
    EXPECT_FALSE(menus->IsChecked(AppFrame::kShowGridId));
    frame.Command(AppFrame::kShowGridId);

    // Flipping and toggling the grid left P1 selected, and the Delete key acts on that selection.
    qvx::guitest::PressKey(frame->Canvas(), WXK_DELETE, WXK_DELETE);
    ProcessEvents();
    EXPECT_EQ(circuit.FindDecalByName("P1"), nullptr);
    EXPECT_NE(frame.LogText().find("Delete selected decal(s)"), std::string::npos) << frame.LogText();
}

} // namespace
} // namespace qvx::app::sw::test

namespace qvx::app::sw::test {
namespace {

// -l 2: the window, its palette, log, status line and dialogs speak German.
TEST(SwitchFrame, GermanTextsInTheWindowAndItsDialogs)
{
    // The language applies to the whole process, so it is set before the frame exists and set back
    // at the end. The inner block destroys the frame and its dialogs before that happens.
    ASSERT_TRUE(qvx::app::LoadViewTexts(true));
    {
        qvx::testing::TestServer server;
        SwitchFrame frame(server, {"-l", "2"});
        wxMenuBar* bar = frame->GetMenuBar();
        const char* const menus[] = {"&Datei", "&Bearbeiten", "&Ansicht", "&Objekt", "&Einstellungen", "&Hilfe"};
        // Stops the test if the count differs, since the loop below uses one index for both the
        // menus and the list.
        ASSERT_EQ(bar->GetMenuCount(), std::size(menus));
        for (std::size_t i = 0; i < std::size(menus); ++i)
            EXPECT_EQ(bar->GetMenuLabel(i).utf8_string(), menus[i]);
        EXPECT_EQ(bar->FindItem(AppFrame::kFlipId)->GetItemLabel().utf8_string(), "&Horizontal spiegeln\tH");
        EXPECT_EQ(PaletteItem(frame, palette::kInput)->GetItemLabel(), "Eingang");
        EXPECT_EQ(PaletteItem(frame, palette::kOff)->GetItemLabel(), "Off") << "the level items keep their names";
        EXPECT_EQ(frame->GetTitle().utf8_string(), "QVX00042 - Schalteditor - ");
        EXPECT_NE(frame.LogText().find("Das Protokollfenster meldet"), std::string::npos) << frame.LogText();
        frame->OnTick(false);
        // The texts are compared as UTF-8 bytes. A hex escape runs on over every hex digit after
        // it; here the letter h ends it, and in the title of the text dialog the letter g does.
        EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0).utf8_string(),
                  "Linksklick w\xC3\xA4hlt/verschiebt ein Bauteil");

        // Data Out twice: both channels in use, so the item turns grey by its German label.
        frame.Command(palette::kDataOut);
        frame.Command(palette::kDataOut);
        EXPECT_FALSE(PaletteItem(frame, palette::kDataOut)->IsEnabled());
        frame.Command(AppFrame::kExecuteModeId);
        SendDialog* send = frame->SendDialogFor(0);
        EXPECT_EQ(send->GetTitle().utf8_string(), "Dateneingabe 1");
        send->Show();
        Shot("german");
        send->Hide();
        frame.Command(AppFrame::kEditModeId);

        std::int32_t tapping = 0;
        SettingsDialog settings(frame.frame, wxID_ANY, &tapping);
        settings.TransferDataToWindow();
        settings.Show();
        qvx::guitest::SettleWindows();
        Shot("german-settings");
        settings.Hide();
        // The title goes through the translation at run time, so it comes out in German only while
        // the German texts are loaded.
        TextDecalDialog text(frame.frame, wxID_ANY, _("Add Text"));
        EXPECT_EQ(text.GetTitle().utf8_string(), "Text hinzuf\xC3\xBCgen");
        text.Show();
        qvx::guitest::SettleWindows();
        Shot("german-text-dialog");
        text.Hide();
    }
    ASSERT_TRUE(qvx::app::LoadViewTexts(false));
}

} // namespace
} // namespace qvx::app::sw::test
