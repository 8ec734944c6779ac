/*
 * Sends the analyzer its settings as a series of commands and copies the text of those commands
 * into the debug trace. ConfigureAnalyzer does the full set-up, while ResetSwitchMatrix and
 * SendStartupCommands send short fixed groups. Each of them hands over to FlushCommandLog, which
 * empties the command log that device::Analyzer keeps for the whole class.
 */
#include "server/core/AnalyzerSetup.h"

#include "device/Analyzer.h"
#include "device/BugTrace.h"
#include "server/settings/AnalyzerSettings.h"

#include <cctype>
#include <string>

namespace qvx::server {

bool ConfigureAnalyzer(device::Analyzer& analyzer, const app::AnalyzerSettings& settings)
{
    bool ok = true;
    const int transmission = settings.Transmission();
    // A transmission value outside this range sends nothing here and does not count as a failure.
    if (transmission >= app::AnalyzerSettings::TransmissionUart &&
        transmission <= app::AnalyzerSettings::TransmissionManchester)
        ok = analyzer.SendTransmission(transmission, settings.GetUart(), settings.GetSsi(), settings.GetManchester());

    const int signals = settings.SignalsEnabled();
    const int meter = settings.MeterSource();
    bool chain = true;
    // The auxiliary outputs are numbered from 1 in the command but from 0 in the settings.
    if (analyzer.BusName() == "RS485")
        chain = analyzer.SendWiring(settings.GetWiring(transmission)) &&
                analyzer.SendAuxIo(1, settings.GetAuxiliaryIO(0)) &&
                analyzer.SendAuxIo(2, settings.GetAuxiliaryIO(1)) &&
                analyzer.SendTermination(settings.Termination(), settings.Inverting());
    // For other buses chain is still true here, so these commands come straight after the
    // transmission. The whole signals value goes into the event mask, and its bits 0x100 and 0x200
    // go into the mode word again. The meter source is split into two flags: 3 sets both, 2 only
    // the second.
    chain = chain && analyzer.SendEventMask(signals) &&
            analyzer.SendModeWord(settings.LogicMode() != 0, (meter & 1) != 0, (meter & 2) != 0,
                                  (signals & 0x100) != 0, (signals & 0x200) != 0) &&
            analyzer.SendEndDevice(settings.EndDevice());
    // Flushed before the result is returned, so the trace also shows a set-up that stopped
    // half-way.
    FlushCommandLog();
    return ok && chain;
}

bool FlushCommandLog()
{
    device::BugTrace& trace = device::BugTrace::Global();
    if (!trace.Enabled())
        return true;
    const std::string log = device::Analyzer::TakeCommandLog();
    std::string text;
    for (const char c : log) {
        text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Hex digits belong to a command's number and any other character ends it: "28BFH" stays
        // together through B and F and breaks after H.
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            text += "\n\t";
    }
    trace.Write(text);
    return true;
}

bool ResetSwitchMatrix(device::Analyzer& analyzer)
{
    // FlushCommandLog always returns true, so the result is that of the circuit command alone.
    return analyzer.SendFactoryCircuit() && FlushCommandLog();
}

bool SendStartupCommands(device::Analyzer& analyzer, const app::AnalyzerSettings& settings)
{
    // Each result is kept in its own variable so that a failed command does not keep the next ones
    // from being sent.
    const bool endDevice = analyzer.SendEndDevice(settings.EndDevice());
    const bool stream = analyzer.SendCommandText("28BFH");
    const bool latency = analyzer.SetLatencyTimer(settings.FtdiLatencyTimer());
    FlushCommandLog();
    return endDevice && stream && latency;
}

} // namespace qvx::server
