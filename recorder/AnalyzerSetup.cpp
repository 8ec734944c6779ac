/*
 * Takes an analyzer from the command line options to a device that is ready to record.
 * ConnectAnalyzer runs the steps in order and hands the finder from one to the next, while the
 * opened port, analyzer and decoder end up in the caller's ConnectedAnalyzer. A step that returns
 * no value lets the run go on; a step that returns a value ends it with that exit code, which may
 * be 0. Settings are sent last, after the firmware, the header check and the optional memory test.
 */
#include "recorder/AnalyzerSetup.h"

#include "device/Analyzer.h"
#include "device/AnalyzerFinder.h"
#include "device/AnalyzerModels.h"
#include "libqvxcommon/core/ProtocolParameters.h"
#include "libqvxcommon/files/ReadWholeFile.h"
#include "recorder/Args.h"
#include "recorder/BuildRecordHeader.h"
#include "recorder/RecorderMain.h"
#include "recorder/SerialFormat.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

namespace qvx::app {

namespace {

// The analyzers' images are a few hundred KB.
constexpr std::size_t kMaxFirmwareFileBytes = std::size_t{16} << 20;

// -f: a file that was asked for and cannot be read is an error, never a
// silent fall back to the built-in image.
StepOutcome LoadFirmwareImage(const Args& args, std::vector<std::uint8_t>& image)
{
    const std::string path = args.GetFirmwareFile().utf8_string();
    // Without a path the image stays empty, which ConnectAnalyzer passes to the finder as a null
    // pointer.
    if (path.empty()) {
        return std::nullopt;
    }
    const common::WholeFile file = common::ReadWholeFile(path, kMaxFirmwareFileBytes);
    if (!file.ok) {
        PrintError("Cannot open/read the given firmware file!\n" + path + ": " + file.error);
        return -1;
    }
    image.assign(file.bytes.begin(), file.bytes.end());
    return std::nullopt;
}

// Leaves exactly one analyzer selected in the finder, or returns the exit code. With a serial
// number given, the search is limited to it; an empty one is passed on as it is.
StepOutcome SearchAnalyzer(const Args& args, device::AnalyzerFinder& finder)
{
    const std::string serial = args.GetSerialNumber().utf8_string();
    const int found = finder.Search(serial, 0);
    const std::vector<device::DeviceDescriptor> analyzers = finder.Devices();
    // Answered before the count is judged, so that listing none or several analyzers is a success
    // with exit code 0.
    if (args.IsShowAnalyzers()) {
        std::fputs(FormatAnalyzerList(analyzers).c_str(), stdout);
        std::fflush(stdout);
        return 0;
    }
    if (found < 1) {
        PrintError(serial.empty() ? "No analyzer found" : "No analyzer found with S/N:" + serial);
        return -1;
    }
    if (found > 1) {
        PrintError("Found more than one analyzer. Please select one\nwith parameter --serno=QVXxxxxx or -nQVXxxxxx\n"
              "Found analyzers:");
        std::fputs(FormatAnalyzerList(analyzers).c_str(), stderr);
        return -1;
    }
    // OpenAnalyzer takes the serial number for the header and the description for the model from
    // the selected device, so an unfilled selection is replaced by the one that was found.
    if (finder.SelectedDevice().serialNumber.empty() && !analyzers.empty()) {
        finder.SetSelectedDevice(analyzers.front());
    }
    return std::nullopt;
}

// Returns 0 when the new firmware is running and -1 after printing the reason.
int DownloadFirmware(device::AnalyzerFinder& finder)
{
    int percent = 0;
    int step = 0;
    // A step of 0 means there is more to send, a negative one is a failure and a positive one the
    // end. The loop body is empty because the call itself does the work.
    while ((step = finder.DownloadFirmwareStep(percent)) == 0) {
    }
    if (step < 0) {
        const device::DownloadFailure why = finder.LastDownloadFailure();
        std::string text = device::DownloadFailureText(why);
        if (why == device::DownloadFailure::PlaceholderRefused) {
            text += ": give the maker's image with -f (the option exists with QVX_DEBUG_LEVEL above 0)";
        }
        PrintError(text);
        return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // A completed transfer is not yet taken as success: the firmware state is asked after the
    // pause, and only then is the high speed mode set.
    if (!finder.CheckFirmwareState()) {
        PrintError("Firmware transfer fails");
        return -1;
    }
    finder.SetHighSpeedMode();
    return 0;
}

StepOutcome OpenAnalyzer(const Args& args, device::AnalyzerFinder& finder, ConnectedAnalyzer& c)
{
    c.selected = finder.SelectedDevice();
    // The analyzer talks through the port inside c, so c must outlive it and stay at its address.
    c.analyzer = finder.CreateAnalyzer(&c.port);
    if (!c.analyzer || !c.port.IsOpen()) {
        PrintError("Cannot open the analyzer " + c.selected.LogText());
        return -1;
    }
    // Has to come before the header check below, which includes this description in the header it
    // builds.
    c.analyzer->SetDescription(finder.FirmwareVersion());
    c.analyzer->SetVerbose(args.IsDebug());

    // Refused before the analyzer starts: a header that would not fit.
    if (BuildRecordHeader(c.analyzer->ModelCode(), c.selected.serialNumber, c.analyzer->Description(), args, UINT32_MAX)
            .empty()) {
        PrintError("The record header cannot hold these settings (is the config file path too long?)");
        return -1;
    }

    // The PLUS models record with their plus feature on (10 ns ticks).
    const device::AnalyzerModel* model = device::FindAnalyzerModel(c.selected.description);
    // A description that is not in the model table gives a null model: no plus feature is switched
    // on, and the decoder uses the standard tick.
    if (model && model->plus) {
        c.analyzer->EnablePlusFeature(true);
    }
    // The decoder's scale has to match the ticks the analyzer sends; a wrong one would stretch or
    // shrink the recorded times.
    c.decoder.SetTimeScale(model ? model->TickNs(true) : device::kStandardTickNs);
    return std::nullopt;
}

void Configure(device::Analyzer& analyzer, const Args& args)
{
    analyzer.SendWiring(args.GetWiring());
    // The analyzer counts its auxiliary lines from 1, the options from 0.
    analyzer.SendAuxIo(1, args.GetAuxIo(0));
    analyzer.SendAuxIo(2, args.GetAuxIo(1));
    analyzer.SendEventMask(args.GetSignalMask());
    // The trigger source is a pair of bits: 1 stands for data A, 2 for data B, so the default 3
    // sets both flags.
    analyzer.SendModeWord(args.IsLogicMode(), (args.GetTriggerSource() & 1) != 0, (args.GetTriggerSource() & 2) != 0,
                          args.IsRecordDataA(), args.IsRecordDataB());

    switch (args.GetTransmission()) {
        case TransmissionSsi: {
            const common::SsiParameters defaults; // its bit rate stays 0
            // The rate comes from the SSI defaults, so a bit rate given by the user has no effect
            // on this command.
            analyzer.SendCommand(analyzer.SsiTransmissionText(static_cast<std::uint32_t>(defaults.bitrate),
                                                              args.GetFrameBits(), args.IsClockDelay() ? 1 : 0,
                                                              args.IsDoubledFrame()));
            break;
        }
        // These four kinds share one command and differ only in the type derived from the
        // transmission. Bit order matters here alone.
        case TransmissionManchester1:
        case TransmissionManchester2:
        case TransmissionManchesterT0:
        case TransmissionManchesterT1:
            analyzer.SendCommand(analyzer.ManchesterTransmissionText(static_cast<std::uint32_t>(args.GetBitRate()),
                                                                     args.IsMsbFirst(),
                                                                     ManchesterType(args.GetTransmission())));
            break;
        default: {
            // One rate for analyzer and header: the format's, which falls back
            // to 19200 for a rate below 1.
            const SerialFormat format(args.GetBitRate(), args.GetDataFormat());
            analyzer.SendCommand(analyzer.AsyncTransmissionText(static_cast<std::uint32_t>(format.bitRate),
                                                                format.dataBits, format.parity, false, false));
            break;
        }
    }
    if (args.IsDebug()) {
        PrintError(device::Analyzer::TakeCommandLog());
    }
}

} // namespace

// Defined here, where Analyzer is a complete type. The header only declares it, and the unique_ptr
// needs the full type to delete it.
ConnectedAnalyzer::ConnectedAnalyzer() = default;
ConnectedAnalyzer::~ConnectedAnalyzer() = default;

StepOutcome ConnectAnalyzer(const Args& args, ConnectedAnalyzer& connected)
{
    // Declared before the finder, which gets a bare pointer to these bytes, so the image is
    // destroyed after it.
    std::vector<std::uint8_t> image;
    if (const StepOutcome exit = LoadFirmwareImage(args, image)) {
        return exit;
    }
    device::AnalyzerFinder finder(image.empty() ? nullptr : image.data(), image.size(), args.GetTransferDelay(), true);
    // The condition asks whether there is an exit code, not whether it is non-zero: the 0 from
    // --show-analyzers ends the run too.
    if (const StepOutcome exit = SearchAnalyzer(args, finder)) {
        return exit;
    }
    // With -i the download runs without asking for the firmware state first.
    if ((args.IsInitiate() || !finder.CheckFirmwareState()) && DownloadFirmware(finder) != 0) {
        return -1;
    }
    if (const StepOutcome exit = OpenAnalyzer(args, finder, connected)) {
        return exit;
    }
    // The test ends the run with its result, so the device is left without the recording settings.
    if (args.IsMemoryTest()) {
        const bool ok = connected.analyzer->TestMemory();
        PrintError(std::string("Analyzer memory test: ") + (ok ? "OK" : "FAILED!"));
        return ok ? 0 : -1;
    }
    Configure(*connected.analyzer, args);
    return std::nullopt;
}

} // namespace qvx::app
