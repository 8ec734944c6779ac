/*
 * Fixes the numbers by which the protocol view's menu items and their handlers find each other,
 * and declares the function that builds the bar.
 */
#pragma once

#include <wx/menu.h>

namespace qvx::protocol {

// The command ids of the protocol view (menus, tools, controls).
enum ProtocolCommand {
    // Two commands with the same number would reach the same handler.
    kDropFile = 5000,
    kNewWindow = 5002,
    kQuit = 5006,
    kAbout = 5014,
    kHelpContents = 5015,
    kEditTemplate = 5030,
    kConfigure = 5041,
    kRefreshView = 5123,
    kAbortExport = 5124,
    kGoto = 5125,
    kExport = 6001,
    kTemplateChoice = 6003,
    kTemplateSetup = 6004,
    kScriptError = 6005,
    kSelectAll = 6006,
    kUnselectAll = 6007,
    kFilterChoice = 6010,
    kLuaDebugOutput = 6011,
    kShowRegions = 6012,
    kCopyToRegion = 6013,
};

wxMenuBar* CreateProtocolViewMenuBar();

} // namespace qvx::protocol
