#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qvx::server {

// The manual: one PDF file per analyzer model and language, shown by an
// outside reader at a named destination. The reader's command template comes
// from the user's own globals document ("GlobalSettings.LinuxPdfViewer.cmd"):
// it is split at blanks into an argument vector first, then "{FILE}" and
// "{DEST}" are filled in inside each word, so neither the path nor the
// destination can add, split or re-open an argument, and nothing is started
// through a shell.

// "qvx-rs232", "qvx-rs232-plus", "qvx-rs485" or "qvx-rs485-plus" for a model code.
std::string ManualModelName(int modelCode);
// <dataFolder>/manual/<model>-de.pdf for language 2 (German), else -en.pdf.
std::string ManualFilePath(const std::string& dataFolder, int modelCode, int language);

// The topic without the double quotes that callers put around it; empty
// when it is refused: more than 200 characters, a quote or a control
// character inside. An empty topic becomes "Control Program".
struct ManualDestination {
    bool ok = false;
    std::string text;
};
ManualDestination CleanManualDestination(std::string_view destination);
inline constexpr std::size_t kMaxDestinationLength = 200;

// The argument vector for the template with the file and the destination
// filled in; empty for an empty template. Each placeholder is replaced once
// where it stands: text put in is never searched again.
std::vector<std::string> BuildManualCommand(std::string_view commandTemplate, const std::string& file,
                                            const std::string& destination);

// The pair of a reader command and its fallback: an empty command takes the fallback.
class ViewerCommand {
public:
    ViewerCommand(std::string command = {}, std::string fallback = {}) { Set(std::move(command), std::move(fallback)); }
    void Set(std::string command, std::string fallback);
    std::string GetCommand() const { return command_; }
    std::string GetDefault() const { return default_; }

    // The reader for the desktop: okular on KDE, evince (with named
    // destinations) elsewhere, else the fallback. "%f" is the file, "%d" the
    // destination.
    std::string SelectPdfViewerCommand(int desktop, int readerFlags) const;

private:
    std::string command_;
    std::string default_;
};

enum DesktopCode { kDesktopUnknown = 0, kDesktopGnome = 1, kDesktopKde = 2, kDesktopUnity = 3 };
enum PdfReaderFlags { kReaderEvinceNamedDest = 2, kReaderOkular = 4 };

// From the values of XDG_CURRENT_DESKTOP and XDG_DATA_DIR (null: not set).
int DetectDesktop(const char* currentDesktop, const char* dataDir);
int DetectDesktop();
// okular and evince along PATH; evince counts only when its help mentions "--named-dest".
int DetectPdfViewers();
// The help text of evince says whether it takes named destinations.
bool HelpMentionsNamedDest(std::string_view helpText);

// "%f" -> "{FILE}", "%d" -> "{DEST}": the globals document's placeholders.
std::string ToGlobalsPlaceholders(std::string_view command);
// The command a new globals document gets: the reader this desktop has, else
// "xdg-open {FILE}".
std::string DetectLinuxPdfViewerCommand();

} // namespace qvx::server

namespace qvx::server {
// "GlobalSettings.LinuxPdfViewer.cmd" of a globals document; empty when the
// file cannot be read or has no such key.
std::string ReadLinuxPdfViewerCommand(const std::string& globalsFile);
} // namespace qvx::server
