/*
 * Turns a model, a language and a topic into the argument vector that shows the manual in an
 * outside PDF reader. CleanManualDestination checks the topic, ManualFilePath names the file, and
 * BuildManualCommand puts both into a command template. That template is read from the globals
 * document or worked out from the desktop and the readers found along PATH: ViewerCommand chooses
 * with "%f" and "%d", and ToGlobalsPlaceholders rewrites the choice. The one program started here
 * is evince, to read its help; starting the reader itself is left to the caller.
 */
#include "server/core/ManualLaunch.h"

#include "libqvxcommon/core/ArgumentText.h"
#include "libqvxcommon/files/FilePaths.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qvx::server {

namespace {

std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool Contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// Expects lower-case text. The first match wins, so "ubuntu:gnome" gives kDesktopGnome; "gdm"
// counts only with gdmIsGnome, which DetectDesktop sets for the data folder value.
int DesktopOf(const std::string& lowered, bool gdmIsGnome)
{
    if (Contains(lowered, "gnome") || (gdmIsGnome && Contains(lowered, "gdm")))
        return kDesktopGnome;
    if (Contains(lowered, "kde"))
        return kDesktopKde;
    if (Contains(lowered, "unity"))
        return kDesktopUnity;
    return kDesktopUnknown;
}

// Replaces each placeholder where it stands in the original word.
std::string FillWord(std::string_view word, const std::vector<std::pair<std::string_view, std::string_view>>& values)
{
    std::string out;
    std::size_t i = 0;
    while (i < word.size()) {
        bool replaced = false;
        for (const auto& [key, value] : values) {
            // After a match the scan goes on behind the key in the original word, so a file named
            // "{DEST}.pdf" keeps its name.
            if (word.substr(i, key.size()) == key) {
                out += value;
                i += key.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += word[i++];
    }
    return out;
}

// Counts the bytes that do not continue a UTF-8 sequence (10xxxxxx): "ü" is two bytes but one
// character.
std::size_t Utf8Length(std::string_view text)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The standard output of a program, at most `limit` bytes, waiting at most a
// few seconds: a reader that hangs must not hold up the server's start.
std::string ReadProgramOutput(const std::string& path, const std::vector<std::string>& arguments)
{
    constexpr std::size_t kLimit = 64 * 1024;
    int fds[2];
    // Both ends close at execv; dup2 clears the flag on its copy, so the child's standard output
    // stays open.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return {};
    // Built before the fork: the child of a threaded process may use only async-signal-safe calls
    // until execv.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return {};
    }
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execv(path.c_str(), argv.data());
        // _exit leaves out the exit handlers and stream buffers that the child inherited from the
        // server.
        _exit(127);
    }
    // While the parent holds a write end, read would never report the end of the output.
    close(fds[1]);
    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (output.size() < kLimit) {
        // Worked out anew for each wait, so the five seconds cover the whole output and not each
        // chunk.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            break;
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0)
            break;
        char buffer[4096];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        output.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    // Ends a program that still runs after the limit or the deadline. One that has exited is not
    // harmed, and its number cannot be reused before waitpid collects it.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return output;
}

} // namespace

std::string ManualModelName(int modelCode)
{
    switch (modelCode) {
        case 0: return "qvx-rs232";
        case 1: return "qvx-rs485";
        case 2: return "qvx-rs232-plus";
        default: return "qvx-rs485-plus";
    }
}

std::string ManualFilePath(const std::string& dataFolder, int modelCode, int language)
{
    std::string folder = dataFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + "manual/" + ManualModelName(modelCode) + (language == 2 ? "-de.pdf" : "-en.pdf");
}

ManualDestination CleanManualDestination(std::string_view destination)
{
    // Strips one outer pair: "" becomes the empty topic and so the default, while a lone quote
    // character is too short to strip and is refused below.
    if (destination.size() >= 2 && destination.front() == '"' && destination.back() == '"')
        destination = destination.substr(1, destination.size() - 2);
    if (destination.empty())
        return {true, "Control Program"};
    // The limit counts characters, not bytes: 200 umlauts pass with 400 bytes.
    if (Utf8Length(destination) > kMaxDestinationLength)
        return {};
    for (char c : destination) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '"' || c == '\'')
            return {};
    }
    return {true, std::string(destination)};
}

std::vector<std::string> BuildManualCommand(std::string_view commandTemplate, const std::string& file,
                                            const std::string& destination)
{
    std::vector<std::string> argv;
    // Splitting comes before filling: "evince --named-dest={DEST} {FILE}" stays three arguments
    // even when the path and the topic contain blanks.
    for (const std::string& word : common::SplitArgumentText(commandTemplate))
        argv.push_back(FillWord(word, {{"{FILE}", file}, {"{DEST}", destination}}));
    return argv;
}

void ViewerCommand::Set(std::string command, std::string fallback)
{
    // default_ must be set first, because an empty command copies it.
    default_ = std::move(fallback);
    command_ = command.empty() ? default_ : std::move(command);
}

std::string ViewerCommand::SelectPdfViewerCommand(int desktop, int readerFlags) const
{
    // With both reader flags set, KDE gets okular and other desktops, unknown ones included, get
    // evince. KDE without okular takes the fallback even when evince is there.
    if (desktop == kDesktopKde && (readerFlags & kReaderOkular))
        return "okular --unique %f#%d";
    if (desktop != kDesktopKde && (readerFlags & kReaderEvinceNamedDest))
        return "evince --named-dest=%d %f";
    return default_;
}

int DetectDesktop(const char* currentDesktop, const char* dataDir)
{
    // A value that is set decides alone: if it names no known desktop, the data folder is not
    // asked.
    if (currentDesktop != nullptr)
        return DesktopOf(Lower(currentDesktop), false);
    if (dataDir != nullptr)
        return DesktopOf(Lower(dataDir), true);
    return kDesktopUnknown;
}

int DetectDesktop()
{
    return DetectDesktop(std::getenv("XDG_CURRENT_DESKTOP"), std::getenv("XDG_DATA_DIR"));
}

bool HelpMentionsNamedDest(std::string_view helpText)
{
    return Contains(helpText, "--named-dest");
}

int DetectPdfViewers()
{
    int flags = 0;
    if (!common::FindProgramFile("okular").empty())
        flags |= kReaderOkular;
    const std::string evince = common::FindProgramFile("evince").utf8_string();
    if (!evince.empty() && HelpMentionsNamedDest(ReadProgramOutput(evince, {"-h"})))
        flags |= kReaderEvinceNamedDest;
    return flags;
}

std::string ToGlobalsPlaceholders(std::string_view command)
{
    // "okular --unique %f#%d" becomes "okular --unique {FILE}#{DEST}".
    return FillWord(command, {{"%f", "{FILE}"}, {"%d", "{DEST}"}});
}

std::string DetectLinuxPdfViewerCommand()
{
    const ViewerCommand reader({}, "xdg-open %f");
    return ToGlobalsPlaceholders(reader.SelectPdfViewerCommand(DetectDesktop(), DetectPdfViewers()));
}

} // namespace qvx::server

#include "server/settings/SettingsDocument.h"

namespace qvx::server {

std::string ReadLinuxPdfViewerCommand(const std::string& globalsFile)
{
    app::SettingsDocument document(nullptr);
    if (!document.Load(globalsFile))
        return {};
    return document.GetString("GlobalSettings.LinuxPdfViewer.cmd");
}

} // namespace qvx::server
