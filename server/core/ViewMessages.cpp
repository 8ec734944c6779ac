/*
 * Takes the text messages that view programs send and turns each into a call on the open view
 * list, the project document or the main window. Handle parses the text, cuts the program name at
 * its first dot and selects the action by the message code. Arguments that carry numbers or a
 * script path go through ParseRegion or IsTemplatesRelative before the main window sees them.
 */
#include "server/core/ViewMessages.h"

#include "device/BugTrace.h"
#include "libqvxcommon/core/ControlMessage.h"
#include "server/core/OpenViewList.h"
#include "server/settings/SettingsDocument.h"

#include <charconv>
#include <iostream>

namespace qvx::server {

namespace {

constexpr const char* kEditorName = "qvx_editor";

void Trace(const std::string& line)
{
    device::BugTrace& trace = device::BugTrace::Global();
    if (trace.Enabled())
        trace.Write(line);
}

// Accepts the text only when from_chars consumes all of it: "12 " and "+12" fail, "-12" passes,
// and so does no number too large for 64 bits.
bool ParseInt64(const std::string& text, std::int64_t& value)
{
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last && !text.empty();
}

// The program name a view sends, up to its first '.'.
std::string ProgramName(const std::string& name)
{
    return name.substr(0, name.find('.'));
}

} // namespace

// Since the split is at the first comma, "1,2,3" leaves "2,3" for the end and fails. A failed call
// may already have changed start, so both values count only after true.
bool ViewMessages::ParseRegion(const std::string& arguments, std::int64_t& start, std::int64_t& end)
{
    const std::size_t comma = arguments.find(',');
    if (comma == std::string::npos)
        return false;
    return ParseInt64(arguments.substr(0, comma), start) && ParseInt64(arguments.substr(comma + 1), end);
}

// Judges the text alone and does not look at the disk. Only a whole component ".." is refused:
// "a/../b" fails, "a/..b" passes.
bool ViewMessages::IsTemplatesRelative(const std::string& path)
{
    if (path.empty())
        return true;
    if (path.front() == '/' || path.find('\\') != std::string::npos || path.find('\0') != std::string::npos)
        return false;
    std::size_t begin = 0;
    // The bound includes path.size(), so the empty component after a trailing slash is looked at
    // too. After the last component begin is size + 1, which ends the loop.
    while (begin <= path.size()) {
        std::size_t end = path.find('/', begin);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(begin, end - begin, "..") == 0 && end - begin == 2)
            return false;
        begin = end + 1;
    }
    return true;
}

void ViewMessages::Handle(const std::string& text)
{
    Trace(text);
    const common::ControlMessage message(text);
    if (!message.IsValid())
        return;
    // The name becomes part of a dotted settings key below, so it must not bring dots of its own.
    const std::string name = ProgramName(message.GetName());
    const std::string& arguments = message.GetArguments();
    switch (message.GetCode()) {
        case kViewState:
            ++stateReports_; // an answer to the server's report command, kept or not
            // Without a check installed every report is kept. A refused one has been counted above
            // all the same.
            if (viewCheck_ && !viewCheck_(message.GetPid(), name)) {
                std::cerr << "qvx_serv: a view state of process " << message.GetPid()
                          << " was not kept: it is no view of this server (" << name << ")\n";
                break;
            }
            // The script editor too: its open files come back with it.
            openViews_.Report(name, message.GetPid(), arguments);
            break;
        case kViewClosed:
            project_.ListChildren("OpenViews");
            openViews_.Closed(name, message.GetPid());
            break;
        case kViewDefaults:
            // The editor's defaults are stored without a question; for any other program the user
            // must confirm first. The key for the editor is "ViewDefaults.qvx_editor.args".
            if (name == kEditorName || ui_.ConfirmViewDefaults())
                project_.PutString("ViewDefaults." + name + ".args", arguments);
            break;
        case kAnalyzerCommand: ui_.SendAnalyzerCommand(arguments); break;
        case kManual: ui_.ShowManual(arguments); break;
        case kRegionsDialog: ui_.ShowRegions(); break;
        case kAddRegion: {
            std::int64_t start = 0, end = 0;
            if (ParseRegion(arguments, start, end))
                ui_.AddRegion(start, end);
            break;
        }
        case kOpenScript:
            // A refused path is only logged, and no editor opens for it.
            if (IsTemplatesRelative(arguments))
                ui_.OpenScriptEditor(arguments);
            else
                std::cerr << "qvx_serv: script name refused (not below Templates): " << arguments << '\n';
            break;
        default: break;
    }
}

} // namespace qvx::server
