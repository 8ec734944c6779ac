#pragma once
// The dialogs the protocol view's frame opens, each behind one function: the frame
// knows no more of them than this.

#include "views/protocol/core/Exporters.h"

#include <wx/event.h>
#include <wx/string.h>

#include <string>
#include <vector>

class wxWindow;

namespace qvx::protocol {

struct ProtocolViewSettings;

// The settings dialog, modal. Its pages change `settings` while it is open and send
// wxEVT_SETTINGS_MODIFIED to the parent for each change (the frame then applies
// them to the telegram window).
void ShowProtocolSettings(wxWindow* parent, ProtocolViewSettings& settings);

// What the export dialog asks for.
struct TelegramExportChoice {
    std::vector<std::string> fields; // the ticked captions in the dialog's order
    ExportFormat format = ExportFormat::kCsv;
    std::string path; // the export file, its extension already that of the format
    bool excludeEmpty = true;
    bool excludeIncomplete = true;
};

// The export dialog, modal; true when the user chose OK (and confirmed an
// overwrite), with the choice filled in. templateText: the loaded template (its
// captions are the fields offered); prefix: the TelegramPrefix bits shown.
bool ShowTelegramExportDialog(wxWindow* parent, const wxString& title, const std::string& templateText, int prefix,
                              TelegramExportChoice& choice);

// The template's own setup dialog, modal. While it is open it sends EVT_LUA_DIALOG
// to the parent: integer != 0 asks the frame to split the record again, 0 to redraw.
wxDECLARE_EVENT(EVT_LUA_DIALOG, wxCommandEvent);
void ShowLuaProtocolDialog(wxWindow* parent, const wxString& title, const std::string& templateText,
                           const std::string& modulePath);

} // namespace qvx::protocol
