#pragma once

#include <wx/string.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qvx::app {

// The control messages a view sends to the server.
enum ViewMessageCode : std::int32_t {
    kViewOpened = 1, // the view is open with these arguments (also its state report)
    kViewClosed = 2, // the user closed the view
    kStoreDefaults = 3, // these arguments become the defaults of this kind of view
    // The server's close waits for the user's answer to the view's question
    // (argument kCloseAsking); kCloseKept: the user kept the view open, it
    // runs on as one of the server's views.
    kCloseQuestion = 4,
    kShowHelp = 20, // show the manual at this destination
    kShowRegions = 30, // show the regions dialog
    kAddRegion = 31, // add "start,end" (ns) as a region
    kEditScript = 40, // open this script (relative to Templates) in the script editor
};

constexpr const char* kCloseAsking = "asking";
constexpr const char* kCloseKept = "kept";

// The name a view sends: the application's name cut at its first ".".
wxString ProgramNameFrom(const wxString& appName);

// The text form of one message from this process.
std::string ViewMessageText(std::int32_t code, std::int32_t pid, const wxString& name, const wxString& arguments);

// Arguments of code 31: both times as signed decimals, joined by ",", the
// earlier first whatever the order given.
wxString RegionArguments(std::int64_t startNs, std::int64_t endNs);

// The arguments of a further instance of a view: "-x" with the server's
// process id, the view's argument text and `extra` (such as " -l2"), split by
// the argument-text rule.
std::vector<std::string> NewWindowArguments(long serverPid, const wxString& argumentText, const wxString& extra);

} // namespace qvx::app
