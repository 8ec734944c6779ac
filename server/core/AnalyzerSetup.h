#pragma once

namespace qvx::device {
class Analyzer;
}
namespace qvx::app {
class AnalyzerSettings;
}

namespace qvx::server {

// The whole analyzer set-up in its fixed order: the transmission (a failure
// does not stop the rest), for an RS-485 model wiring, aux I/O 1 and 2 and
// termination, then event mask, mode word and end device; that chain stops at
// the first command that is not written. True when every command was written.
bool ConfigureAnalyzer(device::Analyzer& analyzer, const app::AnalyzerSettings& settings);

// With the debug trace on, the commands sent since the last call go into the
// trace, upper case, each command letter followed by a line break and a tab.
// Always true.
bool FlushCommandLog();

// The factory circuit of the switch matrix ("2000S"), then the command log.
bool ResetSwitchMatrix(device::Analyzer& analyzer);

// The end of the main window's construction: end device, "28BFH" (which turns
// the analyzer's stream on) and the FTDI latency timer.
bool SendStartupCommands(device::Analyzer& analyzer, const app::AnalyzerSettings& settings);

} // namespace qvx::server
