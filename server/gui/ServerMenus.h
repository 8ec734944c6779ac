#pragma once

class wxMenu;
class wxMenuBar;
class wxString;
class kvwToolbar;

namespace qvx::server {

class wxControlPanel;

// The main window's menu bar and tool bar, and their enable rules (the rules
// themselves are RecordMenuFor and RecordButtonsFor).

// The five menus; "QVX &Console" only with the debug flag.
wxMenuBar* BuildMenuBar(bool debug);
// RS-232 analyzers: a separator and "Switch&option" after the signal view.
void AddSwitchMenuItem(wxMenuBar* bar);
// Quit, the record group, preferences, the status panel and the view buttons.
void BuildToolbar(kvwToolbar* bar, wxControlPanel* panel);
// The switch editor's button when the display is wide enough; redraws the bar.
void AddSwitchButton(kvwToolbar* bar, int displayWidth);

void UpdateRecordButtons(kvwToolbar* bar, int recordState, int linkState, bool offline);
void UpdateRecordMenu(wxMenuBar* bar, int recordState, int linkState, bool offline);
void EnableFileItems(wxMenuBar* bar, bool on);
void EnableRecordButtons(kvwToolbar* bar, bool on);
void EnableViewButtons(kvwToolbar* bar, bool on);
void EnableViewItems(wxMenuBar* bar, bool on);

// A new item or separator (identifier -2) at a position of a menu.
void InsertMenuItem(wxMenu* menu, int position, int id, const wxString& text, const wxString& help, int kind);
void InsertMenuSeparator(wxMenu* menu, int position);

} // namespace qvx::server
