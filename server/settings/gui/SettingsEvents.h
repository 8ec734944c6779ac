#pragma once
// How the settings dialog, its pages and the server's main window talk while
// the dialog is open. The pages edit the main window's AnalyzerSettings in
// place and tell the main window (the application's top window) what changed;
// the main window finds the open dialog by its window id.

#include <wx/event.h>

namespace qvx::app::settings {

// The notification between dialog, pages and main window; its id says what it carries.
wxDECLARE_EVENT(wxEVT_SETTINGS_NOTIFY, wxCommandEvent);

enum SettingsNotifyId {
    // main window -> dialog, processed at once: GetInt() is the new link state.
    SettingsNotifyLinkState = 2,
    // pages -> main window, processed at once: names, enabled signals, transmission
    // or wiring changed; refresh the status panel and republish names and wiring.
    SettingsNotifySignals = 4,
    // Record page -> main window, queued: GetExtraLong() is the new start-time offset.
    SettingsNotifyStartTime = 5,
};

// The window id under which the main window opens the dialog and finds it again.
constexpr int SettingsDialogWindowId = 6049;

// Menu commands of the main window that the pages post or the dialog returns.
constexpr int CommandProtocolScan = 6006; // also the dialog's result for "Autodetect Parameters"
constexpr int CommandFlashOn = 6043;
constexpr int CommandFlashOff = 6044;
constexpr int CommandMasterMode = 6046; // GetInt(): 1 master, 0 autonomous or slave

// Link states and record states as the main window keeps them.
enum LinkState { LinkAutonomous = 0, LinkMaster = 1, LinkSlave = 2 };
enum RecordState { RecordStopped = 1, RecordPaused = 2, RecordRecording = 3 };

// Hands a notification with `id` to the application's top window and has it
// processed before returning; nothing when there is no top window.
void NotifyMainWindow(int id);

// Queues a menu command (with its integer) or a start-time notification to the
// application's top window.
void PostMenuCommandToMainWindow(int command, int value = 0);
void PostStartTimeOffsetToMainWindow(long offset);

} // namespace qvx::app::settings
