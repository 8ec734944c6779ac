#include "recorder/RecorderMain.h"

#include "device/Analyzer.h"
#include "device/AnalyzerFinder.h"
#include "device/AnalyzerModels.h"
#include "device/DeviceDescriptor.h"
#include "device/FtdiPort.h"
#include "device/RawEventDecoder.h"
#include "libqvxcommon/core/ProtocolParameters.h"
#include "libqvxcommon/core/StopSignals.h"
#include "libqvxcommon/files/ReadWholeFile.h"
#include "libqvxcommon/stream/RecordWriter.h"
#include "recorder/Args.h"
#include "recorder/BuildRecordHeader.h"
#include "recorder/RecordLoop.h"
#include "recorder/RemoteChannel.h"
#include "recorder/SerialFormat.h"
#include "recorder/toolchain/ConfigFile.h"

#include <wx/init.h>
#include <wx/log.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <thread>
#include <unistd.h>

namespace qvx::app {

namespace {

// The analyzers' images are a few hundred KB.
constexpr std::size_t kMaxFirmwareFileBytes = std::size_t{16} << 20;

void Error(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

void Answer(const std::string& text)
{
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

// Verbose texts (and the configuration keys as they are read) on standard
// error, without time stamps.
void SetUpLog(bool verbose)
{
    static bool done = false;
    if (!done) {
        delete wxLog::SetActiveTarget(new wxLogStderr(stderr));
        wxLog::DisableTimestamp();
        done = true;
    }
    wxLog::SetVerbose(verbose);
}

// Starts the same program detached (new session) with the given arguments;
// the vector is passed whole, so an argument with a blank stays one.
bool StartDetached(const std::vector<std::string>& arguments)
{
    std::vector<char*> vector;
    for (const auto& a : arguments) {
        vector.push_back(const_cast<char*>(a.c_str()));
    }
    vector.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        setsid();
        execv("/proc/self/exe", vector.data());
        _exit(127);
    }
    return true;
}

int DownloadFirmware(device::AnalyzerFinder& finder)
{
    int percent = 0;
    int step = 0;
    while ((step = finder.DownloadFirmwareStep(percent)) == 0) {
    }
    if (step < 0) {
        const device::DownloadFailure why = finder.LastDownloadFailure();
        std::string text = device::DownloadFailureText(why);
        if (why == device::DownloadFailure::PlaceholderRefused) {
            text += ": give the maker's image with -f (the option exists with QVX_DEBUG_LEVEL above 0)";
        }
        Error(text);
        return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!finder.CheckFirmwareState()) {
        Error("Firmware transfer fails");
        return -1;
    }
    finder.SetHighSpeedMode();
    return 0;
}

void Configure(device::Analyzer& analyzer, const Args& args)
{
    analyzer.SendWiring(args.GetWiring());
    analyzer.SendAuxIo(1, args.GetAuxIo(0));
    analyzer.SendAuxIo(2, args.GetAuxIo(1));
    analyzer.SendEventMask(args.GetSignalMask());
    analyzer.SendModeWord(args.IsLogicMode(), (args.GetTriggerSource() & 1) != 0, (args.GetTriggerSource() & 2) != 0,
                          args.IsRecordDataA(), args.IsRecordDataB());

    switch (args.GetTransmission()) {
        case TransmissionSsi: {
            const common::SsiParameters defaults; // its bit rate stays 0
            analyzer.SendCommand(analyzer.SsiTransmissionText(static_cast<std::uint32_t>(defaults.bitrate),
                                                              args.GetFrameBits(), args.IsClockDelay() ? 1 : 0,
                                                              args.IsDoubledFrame()));
            break;
        }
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
}

int Run(int argc, char** argv)
{
    common::InstallStopSignals(common::StopRule::StopAtFirst);

    Args args(argc, argv);
    if (!args.ParseCommandLine()) {
        args.Usage();
        return -1;
    }
    SetUpLog(args.IsVerbose());

    if (args.IsVersion()) {
        Arguments::PrintVersion();
        return 0;
    }
    args.PrintWarnings();
    if (args.IsCreateConfigFile()) {
        Answer("Create " + ConfigFileName().utf8_string() + "...");
        const bool ok = WriteDefaultConfigFile(ConfigFileName());
        Answer(ok ? "OK\n" : "FAILED!\n");
        return ok ? 0 : -1;
    }
    const std::string configPath = args.ConfigPath().utf8_string();
    if (!configPath.empty()) {
        // The path goes into the record header as one line of its own.
        if (configPath.find_first_of("\r\n") != std::string::npos) {
            Error("The config file path must not contain a line break");
            return -1;
        }
        std::string why;
        if (!ReadConfigFile(args.ConfigPath(), args, &why)) {
            Error("Can't open " + configPath + ": " + why);
            return -1;
        }
        args.PrintWarnings();
        SetUpLog(args.IsVerbose());
    }
    if (args.IsBackground()) {
        if (!StartDetached(BackgroundArguments(argc, argv))) {
            Error("Cannot start the recorder in the background");
            return -1;
        }
        return 0;
    }
    if (!args.GetRemoteCommand().empty()) {
        const wxString& word = args.GetRemoteCommand();
        if (RemoteChannel::CommandFromWord(word) == RemoteNone) {
            Error("Wrong command: " + word.utf8_string());
            return -1;
        }
        RemoteChannel sender;
        if (!sender.OpenForSending()) {
            return 1;
        }
        sender.Post(word);
        return 0;
    }

    std::vector<std::uint8_t> image;
    const std::string firmwarePath = args.GetFirmwareFile().utf8_string();
    if (!firmwarePath.empty()) {
        // A file that was asked for and cannot be read is an error, never a
        // silent fall back to the built-in image.
        const common::WholeFile file = common::ReadWholeFile(firmwarePath, kMaxFirmwareFileBytes);
        if (!file.ok) {
            Error("Cannot open/read the given firmware file!\n" + firmwarePath + ": " + file.error);
            return -1;
        }
        image.assign(file.bytes.begin(), file.bytes.end());
    }

    device::AnalyzerFinder finder(image.empty() ? nullptr : image.data(), image.size(), args.GetTransferDelay(), true);
    const std::string serial = args.GetSerialNumber().utf8_string();
    const int found = finder.Search(serial, 0);
    const std::vector<device::DeviceDescriptor> analyzers = finder.Devices();

    if (args.IsShowAnalyzers()) {
        Answer(FormatAnalyzerList(analyzers));
        return 0;
    }
    if (found < 1) {
        Error(serial.empty() ? "No analyzer found" : "No analyzer found with S/N:" + serial);
        return -1;
    }
    if (found > 1) {
        Error("Found more than one analyzer. Please select one\nwith parameter --serno=QVXxxxxx or -nQVXxxxxx\n"
              "Found analyzers:");
        std::fputs(FormatAnalyzerList(analyzers).c_str(), stderr);
        return -1;
    }
    if (finder.SelectedDevice().serialNumber.empty() && !analyzers.empty()) {
        finder.SetSelectedDevice(analyzers.front());
    }

    if ((args.IsInitiate() || !finder.CheckFirmwareState()) && DownloadFirmware(finder) != 0) {
        return -1;
    }

    device::FtdiPort port;
    const device::DeviceDescriptor selected = finder.SelectedDevice();
    std::unique_ptr<device::Analyzer> analyzer = finder.CreateAnalyzer(&port);
    if (!analyzer || !port.IsOpen()) {
        Error("Cannot open the analyzer " + selected.LogText());
        return -1;
    }
    analyzer->SetDescription(finder.FirmwareVersion());
    analyzer->SetVerbose(args.IsDebug());

    // Refused before the analyzer starts: a header that would not fit.
    if (BuildRecordHeader(analyzer->ModelCode(), selected.serialNumber, analyzer->Description(), args, UINT32_MAX)
            .empty()) {
        Error("The record header cannot hold these settings (is the config file path too long?)");
        return -1;
    }

    device::RawEventDecoder decoder;
    // The PLUS models record with their plus feature on (10 ns ticks).
    const device::AnalyzerModel* model = device::FindAnalyzerModel(selected.description);
    if (model && model->plus) {
        analyzer->EnablePlusFeature(true);
    }
    decoder.SetTimeScale(model ? model->TickNs(true) : device::kStandardTickNs);

    if (args.IsMemoryTest()) {
        const bool ok = analyzer->TestMemory();
        Error(std::string("Analyzer memory test: ") + (ok ? "OK" : "FAILED!"));
        return ok ? 0 : -1;
    }

    Configure(*analyzer, args);
    if (args.IsDebug()) {
        Error(device::Analyzer::TakeCommandLog());
    }

    // The reader of the stream going away is an error of the recording; a
    // stop signal is seen even while the output is blocked.
    common::RecordWriter output(1, common::ReaderGonePolicy::IsAnError, 1 << 16);
    output.GiveUpOnStop(true);
    const std::string outputPath = args.GetOutputFile().utf8_string();
    if (!outputPath.empty()) {
        std::string stem, extension;
        common::SplitExtension(outputPath, stem, extension);
        long long taken = 0;
        if (!(args.IsUniqueFile() ? output.CreateNew(stem, extension, common::NameSuffixStyle::Dash, taken)
                                  : output.OpenFile(outputPath))) {
            Error("Cannot open/access output file");
            return -1;
        }
        wxLogVerbose("Output file: %s", wxString::FromUTF8(output.Path()));
    }

    RemoteChannel remote;
    if (!remote.Create()) {
        return 1;
    }

    if (args.IsDiscardData()) {
        return DiscardLoop(*analyzer, port);
    }
    RecordSetup setup{args, *analyzer, port, decoder, remote, output, selected.serialNumber};
    const int result = RecordLoop(setup);
    analyzer.reset(); // its shutdown command goes before the port closes
    return result;
}

} // namespace

std::string FormatAnalyzerList(const std::vector<device::DeviceDescriptor>& analyzers)
{
    std::string text;
    for (const auto& d : analyzers) {
        text += "Found " + d.description + " with S/N " + d.serialNumber + "\n";
    }
    return text;
}

std::vector<std::string> BackgroundArguments(int argc, char** argv)
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) != "--background") {
            arguments.emplace_back(argv[i]);
        }
    }
    return arguments;
}

int RecorderMain(int argc, char** argv)
{
    wxInitializer initializer(argc, argv);
    if (!initializer.IsOk()) {
        Error("Cannot initialise the wx base library");
        return -1;
    }
    return Run(argc, argv);
}

} // namespace qvx::app
