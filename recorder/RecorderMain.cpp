#include "recorder/RecorderMain.h"

#include "device/DeviceDescriptor.h"
#include "libqvxcommon/core/StopSignals.h"
#include "libqvxcommon/files/ProgramStart.h"
#include "libqvxcommon/stream/RecordWriter.h"
#include "recorder/AnalyzerSetup.h"
#include "recorder/Args.h"
#include "recorder/RecordLoop.h"
#include "recorder/RecorderStep.h"
#include "recorder/RemoteChannel.h"
#include "recorder/RemoteWatcher.h"
#include "toolchain/ConfigFile.h"

#include <wx/init.h>
#include <wx/log.h>

#include <chrono>
#include <cstdio>

namespace qvx::app {

namespace {

// How long a sender waits for a recorder to take its command.
constexpr auto kRemoteAnswerTime = std::chrono::seconds(1);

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

// The command line, the answers that need no analyzer (-V, -C) and the
// configuration file (-c), whose keys win over the command line.
StepOutcome TakeOptions(Args& args)
{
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
    if (configPath.empty()) {
        return std::nullopt;
    }
    // The path goes into the record header as one line of its own.
    if (configPath.find_first_of("\r\n") != std::string::npos) {
        PrintError("The config file path must not contain a line break");
        return -1;
    }
    std::string why;
    if (!ReadConfigFile(args.ConfigPath(), args, &why)) {
        PrintError("Can't open " + configPath + ": " + why);
        return -1;
    }
    args.PrintWarnings();
    SetUpLog(args.IsVerbose());
    return std::nullopt;
}

// --background: the same command line without it, in a session of its own.
int StartInBackground(int argc, char** argv)
{
    common::ProgramStartOptions detached;
    detached.newSession = true;
    const common::ProgramStartResult started =
        common::StartToolChainProgram("qvx_record", BackgroundArguments(argc, argv), detached);
    if (!started.started) {
        PrintError("Cannot start the recorder in the background: " + started.error);
        return -1;
    }
    return 0;
}

// -r: posts the command and says whether a recorder took it.
int SendRemoteCommand(const wxString& word)
{
    if (RemoteChannel::CommandFromWord(word) == RemoteNone) {
        PrintError("Wrong command: " + word.utf8_string());
        return -1;
    }
    RemoteChannel sender;
    if (!sender.OpenForSending()) {
        return 1;
    }
    sender.Post(word);
    if (!sender.WaitUntilTaken(kRemoteAnswerTime)) {
        PrintError("No recorder took the command \"" + word.utf8_string() + "\": is one running (with the same " +
              "QVX_REMOTE_CHANNEL)?");
        return -1;
    }
    return 0;
}

// -o and -u: a file that is there keeps what it holds until the header is
// written; a new one that stays empty goes again.
StepOutcome OpenOutput(const Args& args, common::RecordWriter& output)
{
    const std::string path = args.GetOutputFile().utf8_string();
    if (path.empty()) {
        return std::nullopt;
    }
    std::string stem, extension;
    common::SplitExtension(path, stem, extension);
    long long taken = 0;
    if (!(args.IsUniqueFile() ? output.CreateNew(stem, extension, common::NameSuffixStyle::Dash, taken)
                              : output.OpenFileKeepingContents(path))) {
        PrintError("Cannot open/access output file");
        return -1;
    }
    wxLogVerbose("Output file: %s", wxString::FromUTF8(output.Path()));
    return std::nullopt;
}

int Run(int argc, char** argv)
{
    common::InstallStopSignals(common::StopRule::StopAtFirst);
    Args args(argc, argv);
    if (const StepOutcome exit = TakeOptions(args)) {
        return *exit;
    }
    if (args.IsBackground()) {
        return StartInBackground(argc, argv);
    }
    if (!args.GetRemoteCommand().empty()) {
        return SendRemoteCommand(args.GetRemoteCommand());
    }

    // The channel comes first, so that a command posted while the analyzer
    // is still found and set up is taken: a quit is a stop request.
    RemoteChannel channel;
    if (!channel.Create()) {
        return 1;
    }
    RemoteWatcher remote(channel, common::RequestStop);

    ConnectedAnalyzer connected;
    if (const StepOutcome exit = ConnectAnalyzer(args, connected)) {
        return *exit;
    }
    if (common::IsStopRequested()) {
        wxLogVerbose("Stopped before the recording started");
        return 0;
    }
    if (args.IsDiscardData()) {
        return DiscardLoop(*connected.analyzer, connected.port);
    }

    // The reader of the stream going away is an error of the recording; a
    // stop is seen even while the output takes nothing.
    common::RecordWriter output(1, common::ReaderGonePolicy::IsAnError, 1 << 16);
    output.GiveUpOnStop(true);
    if (const StepOutcome exit = OpenOutput(args, output)) {
        return *exit;
    }
    RecordSetup setup{
        args, *connected.analyzer, connected.port, connected.decoder, remote, output, connected.selected.serialNumber};
    return RecordLoop(setup);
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
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) != "--background") {
            arguments.emplace_back(argv[i]);
        }
    }
    return arguments;
}

void PrintError(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

int RecorderMain(int argc, char** argv)
{
    wxInitializer initializer(argc, argv);
    if (!initializer.IsOk()) {
        PrintError("Cannot initialise the wx base library");
        return -1;
    }
    return Run(argc, argv);
}

} // namespace qvx::app
