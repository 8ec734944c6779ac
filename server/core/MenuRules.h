#pragma once

#include <array>
#include <optional>

namespace qvx::server {

// Command identifiers of the main window: menu items and tool bar buttons
// with the same identifier reach the same handler.
enum ServerCommand {
    kCmdOpen = 5000, // wxID_OPEN: the "&Open" submenu and the drop target
    kCmdNew = 5002,
    kCmdSave = 5003,
    kCmdQuit = 5006,
    kCmdAbout = 5014,
    kCmdHelp = 5015,
    kCmdConsole = 6000,
    kCmdConsoleClosed = 6001,
    kCmdRecordGroup = 6002,
    kCmdStop = 6003,
    kCmdPause = 6004,
    kCmdStart = 6005,
    kCmdScan = 6006,
    kScannerWindow = 6007,
    kStatusPanelWindow = 6009,
    kCmdLinestate = 6010,
    kCmdDataMonitor = 6011,
    kCmdEventMonitor = 6012,
    kCmdProtocolView = 6013,
    kCmdRegions = 6014,
    kCmdSignalView = 6015,
    kCmdSwitch = 6016,
    kCmdScriptEditor = 6017,
    kCmdCloseViews = 6018,
    kCmdReopenViews = 6019,
    kCmdCheckUpdates = 6022,
    kCmdNewRecord = 6026,
    kCmdNewProject = 6027,
    kCmdOpenRecord = 6028,
    kCmdOpenProject = 6029,
    kCmdExamples = 6030,
    kCmdDataFolder = 6031,
    kCmdSaveRecord = 6032,
    kCmdSaveProject = 6033,
    kCmdSaveDefault = 6034,
    kCmdFlashOn = 6043,
    kCmdFlashOff = 6044,
    kCmdMasterMode = 6046,
    kCmdSettings = 6048,
    kCmdRestoreFactory = 6050,
    kCmdErrorReport = 6052,
    kCmdSerialNumber = 6053,
    kCmdRecentMenu = 6064,
};

// The items that open or make a record or project, or end the program: off
// while a record is being made, and for a slave of a linked recording that is
// online (its master decides when the record ends).
inline constexpr std::array<int, 8> kFileItems = {kCmdOpen,      kCmdNew,         kCmdQuit,       kCmdOpenRecord,
                                                  kCmdNewRecord, kCmdOpenProject, kCmdNewProject, kCmdRecentMenu};
// The view launchers, menu items and buttons alike (6016 only on RS-232 analyzers).
inline constexpr std::array<int, 6> kViewItems = {kCmdLinestate,    kCmdDataMonitor, kCmdEventMonitor,
                                                  kCmdProtocolView, kCmdSignalView,  kCmdSwitch};

// The menu's enable rule for a record state (1 stopped, 2 paused, 3
// recording), a link state (2 slave) and the offline flag (no analyzer on a
// USB port): record control and the scan need an analyzer, so offline they
// stay off in every state.
struct RecordMenuRule {
    bool stop = false;
    bool pause = false;
    bool start = false;
    bool scan = false;
    bool restore = false;
    bool fileItems = false;
    friend bool operator==(const RecordMenuRule&, const RecordMenuRule&) = default;
};
// Nothing for a record state outside 1..3 (the menu keeps what it shows).
std::optional<RecordMenuRule> RecordMenuFor(int recordState, int linkState, bool offline);

// The three record buttons; an empty field keeps the button's activation.
// `pressed` is the radio button shown pressed: 6002 + record state.
struct RecordButtonRule {
    std::optional<bool> start;
    std::optional<bool> pause;
    std::optional<bool> stop;
    int pressed = 0;
    friend bool operator==(const RecordButtonRule&, const RecordButtonRule&) = default;
};
RecordButtonRule RecordButtonsFor(int recordState, int linkState, bool offline);

// The switch editor's button only fits a display wider than 850 pixels.
inline bool ShowSwitchButton(int displayWidth)
{
    return displayWidth > 850;
}

// The link state a server starts with: the analyzer's answer, and
// autonomous (0) when there is none: a server without an analyzer is nobody's
// slave.
int StartLinkState(bool statusAnswered, int answeredLink);

} // namespace qvx::server
