// The netlist walk and its compilation into switch commands.
#include "switch/model/DefaultCircuit.h"
#include "switch/model/NetlistCompiler.h"
#include "switch/model/tests/ModelTestSupport.h"

namespace qvx::app::sw::test {
namespace {

// The off commands of every output line but the claimed ones, in name order.
std::string OffCommands(const std::string& claimed)
{
    // The digit is the one that stands for the line in the commands. The order by name matters,
    // because the expected text is compared as a whole.
    const std::pair<const char*, char> lines[] = {{"CTS", '5'}, {"DCD", '0'}, {"DSR", '3'}, {"DTR", '4'},
                                                  {"RI", '7'},  {"RTS", '6'}, {"RxD", '2'}, {"TxD", '1'}};
    std::string text;
    for (const auto& [name, code] : lines) {
        // The search includes the blank, so each claimed name needs one after it, the last one
        // too. For "CTS RTS " six commands remain; for an empty text all eight do.
        if (claimed.find(std::string(name) + " ") == std::string::npos)
            text += std::string("040") + code + "S";
    }
    return text;
}

TEST(NetlistCompiler, CompilesNetlistsToSwitchCommands)
{
    // A row lists only the commands its netlist lines produce. The prefix and the off commands are
    // added when comparing, so a dropped line shows as empty lines with nothing claimed.
    struct Case {
        const char* netlist;
        bool probeAfterOutput;
        std::string lines; // the ten-character pairs
        const char* claimed; // output lines the netlist claims, each followed by a blank
    };
    // For CTS fed by RTS the first command is 0065S, with 6 for the source and 5 for the output.
    // One INVERS makes it 0165S, and two cancel out. The second command names the source twice,
    // 1066S, or repeats the digits of the first after its leading 1 when probing after the output,
    // 1165S.
    const Case cases[] = {
        {"RS232OUTPUT(CTS)\n", false, "0405S1000S", "CTS "},
        {"RS232OUTPUT(CTS),INVERS()\n", false, "0405S1000S", "CTS "},
        {"RS232OUTPUT(CTS),INVERS(),INVERS(),RS232INPUT(RTS)\n", false, "0065S1066S", "CTS "},
        {"RS232OUTPUT(CTS),INVERS(),RS232INPUT(RTS)\n", true, "0165S1165S", "CTS "},
        {"RS232OUTPUT(TxD),INVERS(),RS232DATA()\n", false, "0D01S1000S", "TxD "},
        {"RS232OUTPUT(RxD),RS232DATB()\n", false, "0512S1011S", "RxD "},
        {"RS232OUTPUT(TxD),INPUT(+5V)\n", false, "0201S1000S", "TxD "},
        {"RS232OUTPUT(TxD),INVERS(),INPUT(+5V)\n", false, "0301S1000S", "TxD "},
        {"RS232OUTPUT(TxD),INPUT(-5V)\n", false, "0301S1000S", "TxD "},
        {"RS232OUTPUT(TxD),INVERS(),INPUT(-5V)\n", true, "0201S1201S", "TxD "},
        {"RS232OUTPUT(TxD),INPUT(Off)\n", false, "0401S1000S", "TxD "},
        {"RS232DINA(),RS232INPUT(TxD)\n", false, "0018S1011S", ""},
        {"RS232DINB(),RS232INPUT(RxD)\n", true, "0029S1029S", ""},
        {"RS232DINA(TxD)\n", false, "0418S1011S", ""},
        // The statement pattern may match anywhere in the statement.
        {"RS232OUTPUT(TxD),x INPUT(+5V) y\n", false, "0201S1000S", "TxD "},
        // Two lines for one output both compile; the output is claimed once.
        {"RS232OUTPUT(CTS),RS232INPUT(RTS)\n\nRS232OUTPUT(CTS),RS232INPUT(RI)", false, "0065S1066S0075S1077S", "CTS "},
        // A failing statement drops its line, and its output is switched off rather
        // than left with the routing it had before.
        {"RS232OUTPUT(CTS),INPUT(+6V)\n", false, "", ""},
        {"RS232OUTPUT(CTS),FOO()\n", false, "", ""},
        {"RS232OUTPUT(CTS),junk\n", false, "", ""},
        {"RS232OUTPUT(CTS),,RS232INPUT(RTS)\n", false, "", ""},
        {"RS232OUTPUT(CTS),RS232INPUT(XYZ)\n", false, "", ""},
        {"RS232OUTPUT(XYZ)\n", false, "", ""},
        {"rs232output(CTS)\n", false, "", ""},
        // A dropped line does not free an output that an earlier line routed.
        {"RS232OUTPUT(CTS),RS232INPUT(RTS)\nRS232OUTPUT(CTS),FOO()\n", false, "0065S1066S", "CTS "},
    };
    for (const Case& c : cases) {
        // A new compiler for each row, so that no output claimed by one netlist counts as claimed
        // in the next.
        NetlistCompiler compiler;
        compiler.SetProbeAfterOutput(c.probeAfterOutput);
        EXPECT_EQ(compiler.Compile(c.netlist), NetlistCompiler::kPrefix + c.lines + OffCommands(c.claimed))
            << c.netlist;
    }
    // An empty netlist gives an empty text, without even the prefix or the off commands.
    EXPECT_EQ(NetlistCompiler().Compile(""), "");
}

TEST(NetlistCompiler, StatementPatternFindsTheLeftmostMatch)
{
    struct Case {
        const char* text;
        bool found;
        const char* keyword;
        const char* argument;
    };
    // The argument may not hold a blank, so in "A(b c(d)" the attempt at A fails and the match
    // starts at c. The keyword needs at least one character, and bytes outside ASCII do not count
    // as one.
    const Case cases[] = {
        {"INPUT(+5V)", true, "INPUT", "+5V"},
        {"RS232DATA()", true, "RS232DATA", ""},
        {"A(b c(d)", true, "c", "d"},
        {"-INVERS()-", true, "INVERS", ""},
        {"X(a_b:c.d'e+f-g)", true, "X", "a_b:c.d'e+f-g"},
        {"(x)", false, "", ""},
        {"INPUT(a b)", false, "", ""},
        {"INPUT(", false, "", ""},
        {"\xC3\xA4(x)", false, "", ""},
    };
    for (const Case& c : cases) {
        std::string_view keyword;
        std::string_view argument;
        EXPECT_EQ(MatchStatement(c.text, keyword, argument), c.found) << c.text;
        // Without a match the two views are not compared; the empty strings in those rows only
        // fill the table.
        if (c.found) {
            EXPECT_EQ(keyword, c.keyword);
            EXPECT_EQ(argument, c.argument);
        }
    }
}

class NetlistTest : public ModelTest {
protected:
    // Loading makes parts by their keyword, so the handlers have to be there before a test loads
    // its text.
    NetlistTest() { AddStandardHandlers(circuit); }
    Circuit circuit;
};

TEST_F(NetlistTest, DefaultCircuitCompilesWithBothTappings)
{
    ASSERT_TRUE(circuit.LoadFromText(kDefaultCircuitText));
    EXPECT_EQ(circuit.GetNetlist(),
              "RS232OUTPUT(CTS),RS232INPUT(CTS)\nRS232OUTPUT(RxD),RS232INPUT(RxD)\n"
              "RS232OUTPUT(DSR),RS232INPUT(DSR)\nRS232OUTPUT(DCD),RS232INPUT(DCD)\n"
              "RS232OUTPUT(TxD),RS232INPUT(TxD)\nRS232OUTPUT(DTR),RS232INPUT(DTR)\n"
              "RS232OUTPUT(RTS),RS232INPUT(RTS)\nRS232OUTPUT(RI),RS232INPUT(RI)\n"
              "RS232DINB(),RS232INPUT(RxD)\nRS232DINA(),RS232INPUT(TxD)\n");
    // The outputs are each fed by the line of the same name, so source and output digits are equal
    // and both tappings give the same commands. Only the last two pairs differ, 1022S against
    // 1029S and 1011S against 1018S. All eight outputs are claimed, so no off commands follow.
    EXPECT_EQ(BuildSwitchCommands(circuit, 0),
              "3000S030AS030BS0055S1055S0022S1022S0033S1033S0000S1000S0011S1011S"
              "0044S1044S0066S1066S0077S1077S0029S1022S0018S1011S");
    EXPECT_EQ(BuildSwitchCommands(circuit, 1),
              "3000S030AS030BS0055S1055S0022S1022S0033S1033S0000S1000S0011S1011S"
              "0044S1044S0066S1066S0077S1077S0029S1029S0018S1018S");
    // Neither loading nor a compilation that finds no loop leaves an undo step.
    EXPECT_EQ(circuit.UndoDepth(), 0u);
}

TEST_F(NetlistTest, SignalLoopGivesNothingButABalloon)
{
    // CTS is driven by a node that an inverter behind that same node drives.
    ASSERT_TRUE(circuit.LoadFromText("RS232OUTPUT,P1,300,0,2,CTS\nDRIVER,P2,100,0,2\nNODE,P3,200,0,2\n"
                                     "RS232OUTPUT,P4,300,40,2,RTS\nLINE,P2:1,P3:0\nLINE,P3:1,P1:0\nLINE,P3:2,P2:0\n"));
    // The second run shows that a balloon is replaced and not added to: four parts and one balloon
    // are five each time. Each run that places a balloon adds one undo step.
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(BuildSwitchCommands(circuit, 0), "");
        const wxPartDecal* balloon = circuit.FindDecalByType("BALLOON");
        ASSERT_NE(balloon, nullptr);
        EXPECT_EQ(balloon->GetPosition(), (Point{200, 0})); // the node, where the walk came back
        EXPECT_EQ(balloon->GetText(), Circuit::kSignalLoopText);
        EXPECT_EQ(circuit.Parts().size(), 5u); // the next compilation removed the first balloon
        EXPECT_EQ(circuit.UndoDepth(), static_cast<std::size_t>(run + 1));
    }
    // The second balloon has a new name; that of the first is not given out again.
    EXPECT_EQ(circuit.FindDecalByType("BALLOON")->GetName(), "P6");

    // With the inverter's input cut, the walk from CTS ends at the inverter. CTS then has no
    // source, just like the unwired RTS, so both get the commands of an open output, and the
    // balloon goes.
    circuit.FindDecalByName("P2")->GetConnector(0)->Unlink();
    EXPECT_EQ(BuildSwitchCommands(circuit, 0),
              std::string(NetlistCompiler::kPrefix) + "0405S1000S" + "0406S1000S" + OffCommands("CTS RTS "));
    EXPECT_EQ(circuit.FindDecalByType("BALLOON"), nullptr);
}

TEST_F(NetlistTest, CircuitWithoutSinksSendsNothing)
{
    ASSERT_TRUE(circuit.LoadFromText("RS232INPUT,P1,0,0,2,TxD\nINPUT,P2,0,40,2,+5V\n"));
    EXPECT_EQ(circuit.GetNetlist(), "");
    // An input line and a fixed level are sources only. With no sink to start a walk from, the
    // outputs are not even switched off.
    EXPECT_EQ(BuildSwitchCommands(circuit, 0), "");
}

} // namespace
} // namespace qvx::app::sw::test
