/*
 * Translates each netlist line into a pair of five-character commands by letting its statements
 * edit one command buffer in turn. Compile splits the text into lines, CompileLine splits a line
 * at commas, and Dispatch finds the handler of each keyword. The handlers overwrite the mode,
 * source and destination characters; mode '1' is how an inverter passes its effect to a source
 * later in the line. Outputs leave openOutputs_ as lines claim them, and Compile switches off
 * those that remain.
 */
#include "switch/model/NetlistCompiler.h"

#include "switch/model/Circuit.h"
#include "switch/model/RecordFields.h"

#include <cstring>

namespace qvx::app::sw {

namespace {

// Positions within a five-character command.
constexpr std::size_t kMode = 1;
constexpr std::size_t kSource = 2;
constexpr std::size_t kDestination = 3;

// ASCII only, whatever locale the program runs in.
bool IsKeywordChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool IsArgumentChar(char c)
{
    return IsKeywordChar(c) || std::strchr("_:.'+-", c) != nullptr;
}

} // namespace

bool MatchStatement(std::string_view text, std::string_view& keyword, std::string_view& argument)
{
    std::size_t i = 0;
    while (i < text.size()) {
        if (!IsKeywordChar(text[i])) {
            ++i;
            continue;
        }
        // Every start inside one run of keyword characters leads to the same "(":
        // the run's first character is the leftmost match, if any.
        const std::size_t start = i;
        while (i < text.size() && IsKeywordChar(text[i]))
            ++i;
        if (i >= text.size() || text[i] != '(')
            continue;
        std::size_t end = i + 1;
        while (end < text.size() && IsArgumentChar(text[end]))
            ++end;
        // When this fails, the scan goes on from the "(", so "A(b(c)" still yields the keyword "b"
        // with the argument "c".
        if (end < text.size() && text[end] == ')') {
            keyword = text.substr(start, i - start);
            argument = text.substr(i + 1, end - i - 1);
            return true;
        }
    }
    return false;
}

// openOutputs_ can start as a copy of lineCodes_ because lineCodes_ is declared, and so
// initialised, before it.
NetlistCompiler::NetlistCompiler()
    : handlers_{
          {"INPUT", &NetlistCompiler::OnInput},
          {"INVERS", &NetlistCompiler::OnInvers},
          {"RS232DATA", &NetlistCompiler::OnDataA},
          {"RS232DATB", &NetlistCompiler::OnDataB},
          {"RS232DINA", &NetlistCompiler::OnDataInA},
          {"RS232DINB", &NetlistCompiler::OnDataInB},
          {"RS232INPUT", &NetlistCompiler::OnRS232Input},
          {"RS232OUTPUT", &NetlistCompiler::OnRS232Output},
      },
      lineCodes_{
          {"DCD", '0'}, {"TxD", '1'}, {"RxD", '2'}, {"DSR", '3'},
          {"DTR", '4'}, {"CTS", '5'}, {"RTS", '6'}, {"RI", '7'},
      },
      openOutputs_(lineCodes_)
{
}

std::string NetlistCompiler::Compile(std::string_view netlist)
{
    if (netlist.empty())
        return {};
    std::string text = kPrefix;
    for (std::string_view line : SplitFields(netlist, '\n')) {
        // An empty line must be skipped: CompileLine would find no failing statement in it and
        // return commands built from the untouched "0400S".
        if (!line.empty())
            text += CompileLine(line);
    }
    // The map is ordered by name, so the off commands come in name order; an unclaimed TxD adds
    // "0401S".
    for (const auto& [name, code] : openOutputs_)
        text += std::string("040") + code + "S";
    return text;
}

// With the probe behind the input, "RS232OUTPUT(TxD),INVERS(),RS232INPUT(RxD)" takes the command
// from "0400S" through "0401S" and "0101S" to "0121S", and the probe adds "1022S". With the probe
// in front of the output it adds "1121S".
std::string NetlistCompiler::CompileLine(std::string_view line)
{
    std::string command = "0400S";
    invertPending_ = false;
    claimedByLine_.clear();
    for (std::string_view statement : SplitFields(line, ',')) {
        if (!Dispatch(statement, command)) {
            openOutputs_.insert(claimedByLine_.begin(), claimedByLine_.end());
            claimedByLine_.clear();
            return {};
        }
    }
    // An inverter with no source after it would leave '1' or '0' as the mode, as if a line were
    // routed; '4' is the off mode.
    if (invertPending_)
        command[kMode] = '4';
    const char mode = command[kMode];
    const char source = command[kSource];
    const char destination = command[kDestination];
    if (probeAfterOutput_)
        return command + '1' + mode + source + destination + 'S';
    return command + "10" + source + source + 'S';
}

bool NetlistCompiler::Dispatch(std::string_view statement, std::string& command)
{
    std::string_view keyword;
    std::string_view argument;
    if (!MatchStatement(statement, keyword, argument))
        return false;
    const auto it = handlers_.find(keyword);
    if (it == handlers_.end())
        return false;
    return (this->*(it->second))(argument, command);
}

// Behind an inverter the two levels swap, so +5V gives '3' instead of '2'; Off ignores the
// inversion.
bool NetlistCompiler::OnInput(std::string_view argument, std::string& command)
{
    char& mode = command[kMode];
    if (argument == "+5V")
        mode = mode == '1' ? '3' : '2';
    else if (argument == "-5V")
        mode = mode == '1' ? '2' : '3';
    else if (argument == "Off")
        mode = '4';
    else
        return false;
    invertPending_ = false;
    return true;
}

// Two inverters cancel out: the mode goes from '4' to '1' and then to '0', and the sources test
// only for '1'.
bool NetlistCompiler::OnInvers(std::string_view, std::string& command)
{
    command[kMode] = command[kMode] == '1' ? '0' : '1';
    invertPending_ = true;
    return true;
}

bool NetlistCompiler::OnDataA(std::string_view, std::string& command)
{
    return DataSource('0', command);
}

bool NetlistCompiler::OnDataB(std::string_view, std::string& command)
{
    return DataSource('1', command);
}

// The source digit has meaning only together with the mode: '0' is data A under '5' or 'D', but
// DCD under '0' or '1'.
bool NetlistCompiler::DataSource(char source, std::string& command)
{
    command[kMode] = command[kMode] == '1' ? 'D' : '5';
    command[kSource] = source;
    invertPending_ = false;
    return true;
}

bool NetlistCompiler::OnDataInA(std::string_view argument, std::string& command)
{
    return Receiver(argument, '8', command);
}

bool NetlistCompiler::OnDataInB(std::string_view argument, std::string& command)
{
    return Receiver(argument, '9', command);
}

// Unlike in OnRS232Output, an argument that names no line is accepted and leaves the source as it
// was.
bool NetlistCompiler::Receiver(std::string_view argument, char destination, std::string& command)
{
    if (const auto it = lineCodes_.find(argument); it != lineCodes_.end())
        command[kSource] = it->second;
    command[kDestination] = destination;
    return true;
}

bool NetlistCompiler::OnRS232Input(std::string_view argument, std::string& command)
{
    const auto it = lineCodes_.find(argument);
    if (it == lineCodes_.end())
        return false;
    command[kSource] = it->second;
    command[kMode] = command[kMode] == '1' ? '1' : '0';
    invertPending_ = false;
    return true;
}

bool NetlistCompiler::OnRS232Output(std::string_view argument, std::string& command)
{
    const auto it = lineCodes_.find(argument);
    if (it == lineCodes_.end())
        return false;
    command[kDestination] = it->second;
    // An output that an earlier line claimed still becomes the destination, but it is not noted as
    // this line's claim, so a failure later in this line does not reopen it.
    if (const auto open = openOutputs_.find(argument); open != openOutputs_.end()) {
        claimedByLine_.insert(*open);
        openOutputs_.erase(open);
    }
    return true;
}

std::string BuildSwitchCommands(Circuit& circuit, int tapping)
{
    NetlistCompiler compiler;
    compiler.SetProbeAfterOutput(tapping != 0);
    const std::string netlist = circuit.GetNetlist();
    return netlist.empty() ? std::string() : compiler.Compile(netlist);
}

} // namespace qvx::app::sw
