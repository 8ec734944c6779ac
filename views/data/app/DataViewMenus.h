#pragma once

#include <wx/menu.h>

namespace qvx::app::dataview {

// The command ids of the data view (menus, tools, its dialogs' commands).
enum DataViewCommand {
    kSelectionAbort = 101,
    kSelectionEnd = 102,
    kSelectionStart = 103,
    kNewWindow = 5002,
    kSaveSelection = 5003,
    kQuit = 5006,
    kAbout = 5014,
    kHelpContents = 5015,
    kNewEditScript = 5030,
    kCopy = 5032,
    kFind = 5035,
    kSettings = 5041,
    kInspect = 5042,
    kGotoAddress = 5125,
    kShowRegions = 6000,
    kCopyToRegion = 6002,
    kCopyFrameToRegion = 6003,
    kSelectAll = 6004,
    kUnselectAll = 6005,
    kExportCsv = 6006,
    kInspectorClosed = 6013,
    kStatusBar = 6015,
    kJobMessage = 6016, // a save or export job's progress, failure or end
    kScriptChoice = 6019,
    kScriptStatus = 6020,
    kOpenLuaOutput = 6021,
    kCloseWatchWindow = 6022,
    kLuaDebugOutput = 6023,
};

// The menu bar of the data view. The commands of the search and the scripts
// are there but disabled until those parts of the view exist.
wxMenuBar* CreateDataViewMenuBar();
// The dump's popup menu: "Start selection", and with a complete selection
// also "End selection" and "Abort selection".
wxMenu* CreateSelectionMenu(bool complete);

} // namespace qvx::app::dataview
