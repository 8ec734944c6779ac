/*
 * Checks the command stream that sets up an analyzer, by running the set-up functions on a
 * simulated device that records what it receives. The expected text is built with the device's own
 * command builders, so these tests pin the order and the choice of commands and leave their
 * encoding to others. A port that was not opened covers the failure path.
 */
#include "server/tests/ServerTestSupport.h"

#include "server/core/AnalyzerSetup.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace qvx::server;

namespace {

// Joining without a separator lets the expected text be built piece by piece, whatever way the
// pieces were split into commands.
std::string Joined(const std::vector<std::string>& commands)
{
    return std::accumulate(commands.begin(), commands.end(), std::string());
}

TEST(ConfigureAnalyzer, SendsTheWholeSetUpInItsOrder)
{
    for (const char* model : {"QVX-RS232-PLUS", "QVX-RS485"}) {
        test::SimulatedAnalyzer analyzer(model, "QVX00042");
        qvx::device::Analyzer& a = analyzer.Get();
        qvx::app::AnalyzerSettings settings;
        settings.SetModel(a.ModelCode());
        settings.SetSignalsEnabled(0x30F);
        settings.SetEndDevice(false);
        ASSERT_TRUE(ConfigureAnalyzer(a, settings)) << model;

        const auto& uart = settings.GetUart();
        std::string expected = a.AsyncTransmissionText(static_cast<std::uint32_t>(uart.bitrate), uart.dataBits,
                                                       uart.parity, uart.invert, uart.revert);
        // Wiring, both auxiliary lines and termination go out between the UART settings and the
        // event mask, and just for the RS485 model; QVX-RS232-PLUS goes straight on to the mask.
        if (a.BusName() == "RS485")
            expected += a.WiringCommand(settings.GetWiring(settings.Transmission())) +
                a.AuxIoCommand(1, settings.GetAuxiliaryIO(0)) + a.AuxIoCommand(2, settings.GetAuxiliaryIO(1)) +
                a.TerminationCommand(settings.Termination(), settings.Inverting());
        expected += a.EventMaskCommand(0x30F) + a.ModeWordCommand(false, true, true, true, true) + "3w";
        EXPECT_EQ(Joined(analyzer.Commands()), expected) << model;
    }
}

TEST(ConfigureAnalyzer, TheEndOfConstructionTurnsTheStreamOnLast)
{
    test::SimulatedAnalyzer analyzer;
    qvx::app::AnalyzerSettings settings;
    ASSERT_TRUE(SendStartupCommands(analyzer.Get(), settings));
    EXPECT_EQ(analyzer.Commands(), (std::vector<std::string>{"4w", "28BFH"}));
}

TEST(ConfigureAnalyzer, AnAnalyzerWithoutAnOpenPortReportsTheFailure)
{
    // The model keeps working through this port by pointer, so the port is declared first and
    // outlives it.
    qvx::device::FtdiPort closed;
    auto offline = qvx::device::FindAnalyzerModel("QVX-RS485")
                       ->create(&closed, qvx::device::DeviceDescriptor("QVX-RS485", "QVX00000"));
    qvx::app::AnalyzerSettings settings;
    EXPECT_FALSE(ConfigureAnalyzer(*offline, settings));
    EXPECT_FALSE(ResetSwitchMatrix(*offline));
}

} // namespace
