#pragma once

#include <map>
#include <string>
#include <string_view>

namespace qvx::app::sw {

class Circuit;

// Turns a netlist into the analyzer's switch command text: the fixed prefix, two
// five-character commands per netlist line (the routing of its output and the
// probe), then an off command for every output line no line claimed. One compiler
// serves one compilation.
class NetlistCompiler {
public:
    static constexpr const char* kPrefix = "3000S030AS030BS";

    NetlistCompiler();

    // The probe sits in front of the output (true) or behind the input (false).
    void SetProbeAfterOutput(bool after) { probeAfterOutput_ = after; }
    // The switch command text; empty for an empty netlist.
    std::string Compile(std::string_view netlist);
    // Ten characters, or empty when a statement fails. A failed line claims no output,
    // so its output is switched off instead of keeping an old routing.
    std::string CompileLine(std::string_view line);
    // Applies one "KEYWORD(argument)" statement to the five-character command.
    bool Dispatch(std::string_view statement, std::string& command);

private:
    using Handler = bool (NetlistCompiler::*)(std::string_view argument, std::string& command);

    bool OnInput(std::string_view argument, std::string& command);
    bool OnInvers(std::string_view argument, std::string& command);
    bool OnDataA(std::string_view argument, std::string& command);
    bool OnDataB(std::string_view argument, std::string& command);
    bool OnDataInA(std::string_view argument, std::string& command);
    bool OnDataInB(std::string_view argument, std::string& command);
    bool OnRS232Input(std::string_view argument, std::string& command);
    bool OnRS232Output(std::string_view argument, std::string& command);
    // A data source (A "0", B "1"), direct or behind an inverter.
    bool DataSource(char source, std::string& command);
    // A receiver (A "8", B "9"); an argument that names a line is its source.
    bool Receiver(std::string_view argument, char destination, std::string& command);

    std::map<std::string, Handler, std::less<>> handlers_;
    std::map<std::string, char, std::less<>> lineCodes_;
    std::map<std::string, char, std::less<>> openOutputs_;
    // The outputs the line being compiled took from the open ones.
    std::map<std::string, char, std::less<>> claimedByLine_;
    bool invertPending_ = false;
    bool probeAfterOutput_ = false;
};

// The command text the frame sends for the circuit: the netlist compiled with the
// tapping (0 behind the input, anything else in front of the output); empty for an
// empty netlist (no sink, or a signal loop, which leaves its balloon in the circuit).
std::string BuildSwitchCommands(Circuit& circuit, int tapping);

// Finds the statement pattern [A-Za-z0-9]+ "(" [A-Za-z0-9_:.'+-]* ")" at its leftmost
// place in the text, as a regular-expression search would.
bool MatchStatement(std::string_view text, std::string_view& keyword, std::string_view& argument);

} // namespace qvx::app::sw
