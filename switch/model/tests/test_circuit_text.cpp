// The circuit text: writing, reading, the default circuit and what a file from
// elsewhere may hold.
#include "switch/model/DefaultCircuit.h"
#include "switch/model/TextDecals.h"
#include "switch/model/tests/ModelTestSupport.h"

#include "libqvxcommon/files/Catalogue.h"
#include "switch/model/Translate.h"

#include <wx/init.h>

#include <algorithm>

namespace qvx::app::sw::test {
namespace {

class CircuitTextTest : public ModelTest {
protected:
    CircuitTextTest()
    {
        AddStandardHandlers(circuit);
        circuit.SetListener(&listener);
    }

    int WireCount() const
    {
        const std::string text = circuit.GetCircuitText();
        int wires = 0;
        for (std::size_t at = text.find("LINE,"); at != std::string::npos; at = text.find("LINE,", at + 1))
            ++wires;
        return wires;
    }

    // Declared before the circuit so that it is destroyed after it; the circuit holds a pointer to
    // this listener. Both are gone when the base class checks for leftover use flags.
    RecordingListener listener;
    Circuit circuit;
};

TEST_F(CircuitTextTest, DefaultCircuitRoundTripsByteForByte)
{
    // Pins the length of the built-in text, so an accidental edit of the constant fails here first
    // and not only in the comparisons below.
    ASSERT_EQ(kDefaultCircuitText.size(), 734u);
    EXPECT_TRUE(circuit.LoadFromText(kDefaultCircuitText));
    EXPECT_EQ(circuit.Parts().size(), 20u);
    EXPECT_EQ(circuit.GetCircuitText(), kDefaultCircuitText);
    // The next name follows the highest number in use, P27, and not the count of 20 parts.
    EXPECT_EQ(circuit.NewDecalName(), "P28");
    EXPECT_TRUE(listener.statusMessages.empty());
}

TEST_F(CircuitTextTest, LineRecordsComeBackInCanonicalOrder)
{
    // The same circuit with its LINE records reversed and each written from its input end.
    std::string text(kDefaultCircuitText.substr(0, kDefaultCircuitText.find("LINE,")));
    std::vector<std::string> lines;
    for (std::string_view record : SplitFields(kDefaultCircuitText, '\n')) {
        if (record.starts_with("LINE,")) {
            // Field 0 is the keyword, so fields 1 and 2 are the two ends, and writing them the
            // other way round swaps the direction of the record.
            const RecordLine fields(record);
            lines.push_back("LINE," + std::string(fields.Field(2)) + "," + std::string(fields.Field(1)) + "\n");
        }
    }
    std::reverse(lines.begin(), lines.end());
    for (const std::string& line : lines)
        text += line;
    EXPECT_TRUE(circuit.LoadFromText(text));
    // Neither the order of the LINE records nor the end named first may influence what is written;
    // the result must equal the default text again.
    EXPECT_EQ(circuit.GetCircuitText(), kDefaultCircuitText);
}

TEST_F(CircuitTextTest, ReaderToleratesWhatOlderFilesHold)
{
    // Empty lines, no final line feed, LINE ends without ":" (connector 0), a letter
    // for x (read as 0), a carriage return after a number.
    EXPECT_TRUE(circuit.LoadFromText("\n\nRS232INPUT,P3,10,20,2,TxD\n\n\nNODE,P9,x,40,2\r\n"
                                     "RS232OUTPUT,P4,90,20,2,TxD\nLINE,P3,P9\nLINE,P9:1,P4"));
    // The output is normalized: both wires name their connectors, x has become 0, and the empty
    // lines and the carriage return are gone.
    EXPECT_EQ(circuit.GetCircuitText(),
              "RS232INPUT,P3,10,20,2,TxD\nNODE,P9,0,40,2\nRS232OUTPUT,P4,90,20,2,TxD\n"
              "LINE,P3:0,P9:0\nLINE,P9:1,P4:0\n");
    EXPECT_EQ(circuit.NewDecalName(), "P10");
}

TEST_F(CircuitTextTest, NameCounterFollowsTheLargestNumberAfterP)
{
    struct Case {
        const char* text;
        const char* next;
    };
    const Case cases[] = {
        {"NODE,P27,0,0,2\nNODE,P3,0,0,2\n", "P28"},
        {"NODE,N5,0,0,2\nNODE,node,0,0,2\n", "P1"}, // no "P": the counter starts at 0
        {"NODE,XP40,0,0,2\n", "P41"}, // the number after the first "P"
        {"NODE,P999999999,0,0,2\n", "P1000000000"}, // the largest number a name may carry
    };
    for (const Case& c : cases) {
        // The counter belongs to the circuit, so each case needs a new one, or a large number from
        // an earlier case would carry over.
        Circuit fresh;
        AddStandardHandlers(fresh);
        EXPECT_TRUE(fresh.LoadFromText(c.text)) << c.text;
        EXPECT_EQ(fresh.NewDecalName(), c.next) << c.text;
    }
}

// A circuit file is outside input: every record the reader cannot take is refused
// with the first reason and a count in the status line; the rest still loads.
TEST_F(CircuitTextTest, RefusedRecordsAreNamedInTheStatusLine)
{
    const std::string nodes = "NODE,P1,0,0,2\nNODE,P2,0,0,2\n"; // two nodes: lines 1 and 2
    struct Case {
        std::string text;
        std::size_t parts; // parts loaded
        const char* status;
    };
    const Case cases[] = {
        {"FOO,P1,0,0,2", 0, "Line 1: unknown part type \"FOO\""},
        {"BALLOON,P1,0,0,2", 0, "Line 1: unknown part type \"BALLOON\""},
        {"RS232INPUT,P1,0,0,2,XYZ", 0, "Line 1: unknown value \"XYZ\""},
        {"RS232OUTPUT,P1,0,0,2,dtr", 0, "unknown value \"dtr\""},
        {"RS232OUTPUT,P1,0,0,2,DTR\r", 0, "unknown value \"DTR\r\""},
        {"INPUT,P1,0,0,2,+6V", 0, "unknown value \"+6V\""},
        {"NODE,P1,99999999999999999999,0,2", 0, "the position lies outside the drawing"},
        {"NODE,P1,0,-1000001,2", 0, "the position lies outside the drawing"},
        {"NODE,P1,0,0,4", 0, "the orientation is not 0 to 3"},
        {"NODE,P1,0,0,-1", 0, "the orientation is not 0 to 3"},
        {"NODE,P1,0,0", 0, "wrong number of fields (4)"},
        {"NODE,P1,0,0,2,extra", 0, "wrong number of fields (6)"},
        {"TOGGLE,P1,0,0,2", 0, "wrong number of fields (5)"},
        {"NODE,P99999999999999999999,0,0,2", 0, "the number of the part name is too large"},
        {"NODE,P1000000000,0,0,2", 0, "the number of the part name is too large"},
        {"NODE,,0,0,2", 0, "a part name must not be empty"},
        {"NODE,P1:0,0,0,2", 0, "a part name must not be empty nor hold \":\""},
        {nodes + "NODE,P1,10,10,2", 2, "Line 3: duplicate part name \"P1\""},
        {"TEXT,P1,0,0,0,4,0,0,x", 0, "text size or colour out of range"},
        {"TEXT,P1,0,0,0,0,8,0,x", 0, "text size or colour out of range"},
        {"TEXT,P1,0,0,0,0,0,9,x", 0, "text size or colour out of range"},
        {"TEXT,P1,0,0,0,0,0,0", 0, "the text field is missing"},
        {nodes + "LINE,P1:0", 2, "Line 3: wrong number of fields (2)"},
        {nodes + "LINE,P1:1,P2:0,P3:0", 2, "wrong number of fields (4)"},
        {"LINE,P1:1,P2:0\n" + nodes, 2, "Line 1: no part named \"P1\""},
        {nodes + "LINE,P1:4,P2:0", 2, "no such connector on part \"P1\""},
        {nodes + "LINE,P1:-1,P2:0", 2, "no such connector on part \"P1\""},
        {nodes + "LINE,P1:1,P2:99999999999999999999", 2, "no such connector on part \"P2\""},
        {nodes + "LINE,P1:0,P2:0", 2, Circuit::kInOutRefusal},
        {nodes + "LINE,P1:1,P1:0", 2, Circuit::kInOutRefusal},
        {"FOO\nNODE,P1,0,0,2\nBAR,x\n", 1, "Line 1: unknown part type \"FOO\" (2 records refused)"},
    };
    for (const Case& c : cases) {
        Circuit fresh;
        AddStandardHandlers(fresh);
        // The result is false as soon as one record is refused, even when others were loaded; the
        // part count below shows what was kept.
        EXPECT_FALSE(fresh.LoadFromText(c.text)) << c.text;
        EXPECT_EQ(fresh.Parts().size(), c.parts) << c.text;
        EXPECT_NE(fresh.GetStatusMessage().find(c.status), std::string::npos)
            << c.text << "\n  status: " << fresh.GetStatusMessage();
        // Every LINE in the table is one that must be refused, so no wire may appear in the
        // written text.
        EXPECT_EQ(fresh.GetCircuitText().find("LINE"), std::string::npos) << c.text;
    }
}

TEST_F(CircuitTextTest, BusyConnectorIsRefusedAndNoWireIsLost)
{
    // P1's output wired twice: the second wire would take P1 from P2 and leave P2
    // pointing at it, so the save lost a wire and deleting the parts wrote through it.
    EXPECT_FALSE(circuit.LoadFromText("RS232INPUT,P1,0,0,2,TxD\nRS232OUTPUT,P2,100,0,2,TxD\n"
                                      "RS232OUTPUT,P3,100,40,2,RxD\nLINE,P1:0,P2:0\nLINE,P1:0,P3:0\n"));
    EXPECT_EQ(circuit.GetStatusMessage(), "Line 5: " + std::string(Circuit::kBusyRefusal));
    // If both refusals had the same wording, the check above could not tell a busy connector from
    // a wrong pairing of directions.
    EXPECT_NE(std::string(Circuit::kBusyRefusal), Circuit::kInOutRefusal);
    // Takes everything from the first LINE to the end of the text, so a second wire would make the
    // comparison fail.
    EXPECT_EQ(circuit.GetCircuitText().substr(circuit.GetCircuitText().find("LINE")), "LINE,P1:0,P2:0\n");
    wxPartDecal* p1 = circuit.FindDecalByName("P1");
    wxPartDecal* p2 = circuit.FindDecalByName("P2");
    wxPartDecal* p3 = circuit.FindDecalByName("P3");
    // Looks from P2's side, the end that would have kept a stale pointer if the second wire had
    // replaced the first.
    EXPECT_EQ(p2->GetConnector(0)->GetPartner(), p1->GetConnector(0));
    EXPECT_TRUE(p3->GetConnector(0)->IsFree());

    // The interactive path refuses the same way.
    EXPECT_FALSE(circuit.Connect(*p3->GetConnector(0), *p1->GetConnector(0)));
    // Connect reports its refusal through the listener.
    EXPECT_EQ(listener.LastStatus(), Circuit::kBusyRefusal);

    // The wired part goes first, so P2 must be released by the removal. Its connector is then read
    // and P2 itself removed, which would touch a dead partner if the link had remained.
    circuit.RemoveDecal(p1);
    EXPECT_TRUE(p2->GetConnector(0)->IsFree());
    circuit.RemoveDecal(p2);
    circuit.RemoveDecal(p3);
    EXPECT_TRUE(circuit.Parts().empty());
}

TEST_F(CircuitTextTest, TextPartsReadBackAsWritten)
{
    // Commas, "%", empty texts and the "\" line separator, in the record's field
    // order (size, foreground, background, text) with the constructor's other order.
    const char* texts[] = {"a,b", "", ",", "50%", "%2C stays", "one\\two", "end\\", "a\\\\b", "tab\there"};
    // "%2C stays" must not come back as a comma, so "%" itself has to be escaped as well. "end\"
    // and "a\\b", with its two separators in a row, contain empty lines that have to survive.
    for (const char* text : texts) {
        Circuit first;
        AddStandardHandlers(first);
        // The three indexes differ, so a mix-up of two fields would show: size 2, background 6 and
        // foreground 3 appear in the record as "2,3,6".
        first.AddDecal(std::make_unique<wxPD_Text>(Point{10, 20}, "P1", text, 2, 6, 3));
        const std::string saved = first.GetCircuitText();
        // Eight commas are exactly the separators of the record. A ninth would mean that a comma
        // of the text was written without escaping.
        EXPECT_EQ(std::count(saved.begin(), saved.end(), ','), 8) << saved;

        Circuit second;
        AddStandardHandlers(second);
        EXPECT_TRUE(second.LoadFromText(saved)) << saved << second.GetStatusMessage();
        const auto* part = dynamic_cast<const wxPD_Text*>(second.FindDecalByName("P1"));
        ASSERT_NE(part, nullptr) << saved;
        EXPECT_EQ(part->GetText(), text);
        EXPECT_EQ(part->GetSizeIndex(), 2);
        EXPECT_EQ(part->GetBackground(), 6);
        EXPECT_EQ(part->GetForeground(), 3);
        // Saving again must give the same text, so repeated saving and loading does not escape
        // anything twice.
        EXPECT_EQ(second.GetCircuitText(), saved);
    }
}

TEST_F(CircuitTextTest, TextRecordsOfOlderFilesStayReadable)
{
    struct Case {
        const char* record;
        const char* text;
    };
    // The fields before the text are size 1, foreground 3 and background 6. In "100%" nothing
    // follows the percent sign, so it cannot be an escape and must be kept as it is.
    const Case cases[] = {
        {"TEXT,P1,10,20,0,1,3,6,a,b,,c", "a,b,,c"}, // written without escapes
        {"TEXT,P1,10,20,0,1,3,6,", ""}, // an empty text
        {"TEXT,P1,10,20,0,1,3,6,100%", "100%"},
        {"TEXT,P1,10,20,0,1,3,6,x\\y", "x\\y"},
    };
    for (const Case& c : cases) {
        Circuit fresh;
        AddStandardHandlers(fresh);
        EXPECT_TRUE(fresh.LoadFromText(c.record)) << c.record << fresh.GetStatusMessage();
        const auto* part = dynamic_cast<const wxPD_Text*>(fresh.FindDecalByName("P1"));
        // An assertion that ends the test, because the lines below use the pointer; it is null if
        // the part is absent or of another type.
        ASSERT_NE(part, nullptr) << c.record;
        EXPECT_EQ(part->GetText(), c.text);
        EXPECT_EQ(part->GetForeground(), 3);
        EXPECT_EQ(part->GetBackground(), 6);
    }
}

TEST_F(CircuitTextTest, TextsOfOlderWindowsFilesBecomeUtf8)
{
    // A text part written in Windows-1252 ("Caf\xE9 \x80") reads as UTF-8 and is
    // written back as UTF-8; UTF-8 stays as it is.
    EXPECT_TRUE(circuit.LoadFromText("TEXT,P1,0,0,0,0,0,0,Caf\xE9 \x80\n"));
    // In Windows-1252 \xE9 is "é" and \x80 is the euro sign, which take two and three bytes in
    // UTF-8.
    EXPECT_EQ(circuit.FindDecalByName("P1")->GetText(), "Caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(circuit.GetCircuitText(), "TEXT,P1,0,0,0,0,0,0,Caf\xC3\xA9 \xE2\x82\xAC\n");

    // Text that is already valid UTF-8 must not be converted again; a second conversion would turn
    // \xC3\xA9 into the four bytes \xC3\x83\xC2\xA9.
    Circuit utf8;
    AddStandardHandlers(utf8);
    EXPECT_TRUE(utf8.LoadFromText("TEXT,P1,0,0,0,0,0,0,\xC3\xA9\n"));
    EXPECT_EQ(utf8.FindDecalByName("P1")->GetText(), "\xC3\xA9");
}

TEST_F(CircuitTextTest, BalloonsAreNeverWritten)
{
    circuit.AddDecal(std::make_unique<wxPD_Balloon>(Point{5, 5}, "P1", "loop"));
    circuit.AddDecal(std::make_unique<wxPD_Node>(Point{5, 5}, "P2", ""));
    // The balloon leaves no record and no empty line, and the node keeps its name P2 although P1
    // is missing from the text.
    EXPECT_EQ(circuit.GetCircuitText(), "NODE,P2,5,5,2\n");
}

} // namespace
TEST_F(CircuitTextTest, RefusalsSpeakTheUsersLanguage)
{
    // Starts the wxWidgets library for the length of this test; its destructor shuts it down
    // again.
    wxInitializer toolkit;
    ASSERT_TRUE(toolkit.IsOk());
    // Switches to the German texts that the expectations below spell out. Failing here ends the
    // test, since comparing against untranslated messages would say nothing.
    ASSERT_TRUE(qvx::common::LoadProgramTexts(true));
    EXPECT_FALSE(circuit.LoadFromText("RS232INPUT,P1,0,0,2,TxD\nRS232OUTPUT,P2,100,0,2,TxD\n"
                                      "RS232OUTPUT,P3,100,40,2,RxD\nLINE,P1:0,P2:0\nLINE,P1:0,P3:0\n"));
    // The same circuit as in the busy connector test, so both the line prefix and the reason are
    // seen to be translated.
    EXPECT_EQ(circuit.GetStatusMessage(), "Zeile 5: Fehler: Dieser Anschluss ist schon verbunden");
    EXPECT_EQ(Tr(Circuit::kInOutRefusal), "Fehler: Verbindung nur zwischen IN- und OUT-Anschlüssen");
    // The heading is 15 characters plus the line feed, 16 in all; the rest of the message is not
    // compared.
    EXPECT_EQ(Tr(Circuit::kSignalLoopText).substr(0, 16), "Signalschleife!\n");
    // The loaded texts outlast this test, so the other language is loaded again for tests that run
    // later in the same process and compare English messages.
    ASSERT_TRUE(qvx::common::LoadProgramTexts(false));
}

} // namespace qvx::app::sw::test
