#pragma once
// "Template setup": the template's own dialog, written in Lua inside the template. The
// whole template text runs again in a state of the dialog's own, its function dialog
// builds controls through the table widgets, and each control's event calls the
// template's callback_<name> and callback_all; apply and callback_refresh come with
// the Apply button and the timer. The parent hears of every callback (repaint) and of
// Apply (reload when apply returned "RELOAD") through EVT_LUA_DIALOG.

#include "views/protocol/gui/ProtocolDialogs.h"

#include <lua.hpp>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/gbsizer.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <set>
#include <string>

class wxHyperlinkEvent;

namespace qvx::protocol {

// The dialog's news for the main frame: GetInt() 1 asks to reprocess the record, 0 to
// repaint. The text is carried along for later use.
class wxLuaEvent : public wxCommandEvent {
public:
    wxLuaEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxCommandEvent(type, id) {}
    wxLuaEvent(const wxLuaEvent& other) = default;
    wxEvent* Clone() const override { return new wxLuaEvent(*this); }

    wxString text;

private:
    wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(wxLuaEvent);
};

class wxLuaDialog;

// The parent of the Lua-made controls; their events end here.
class luaPanel : public wxPanel {
public:
    explicit luaPanel(wxLuaDialog* dialog);
    // The dialog is going: events of its controls call nothing any more.
    void ForgetDialog();

private:
    void OnButton(wxCommandEvent& event);
    void OnCheckBox(wxCommandEvent& event);
    void OnChoice(wxCommandEvent& event);
    void OnRadioBox(wxCommandEvent& event);
    void OnSpinCtrl(wxCommandEvent& event);
    void OnText(wxCommandEvent& event);
    // The reporting control, when it is one of ours and not on its way out.
    wxWindow* Sender(const wxCommandEvent& event) const;

    wxLuaDialog* dialog_;
};

class wxLuaDialog : public wxDialog {
public:
    // templateText: the template's bytes as the frame holds them; modulePath becomes
    // package.path when not empty.
    wxLuaDialog(wxWindow* parent, wxWindowID id, const wxString& title, const std::string& templateText,
                const std::string& modulePath);
    ~wxLuaDialog() override;

    // Puts a control in the grid; a control in the way goes. False when the grid
    // refused it (it overlaps another control's span).
    bool AddWidget(wxWindow* window, const wxGBPosition& position, const wxGBSpan& span, int flags, int border);
    // Every control goes. Controls leave at once (no lookup finds them, they are hidden
    // and out of the grid) but are destroyed after the event being handled, which may
    // be one of theirs.
    void ClearWidgets();
    // The grid cell of the control of that name (by label when no control has the
    // name); (-1, -1) when there is none or it is not in the grid.
    wxGBPosition GetWidgetPosition(const wxString& name) const;
    // Among the controls of the panel only: by name, then by label; null when none.
    wxWindow* FindWidget(const wxString& name) const;
    bool IsRetired(const wxWindow* window) const { return retired_.count(window) != 0; }

    // callback_<name>(value), then callback_all(name) unless it said "skip.callback_all";
    // the parent is told to repaint.
    void CallCallback(const wxString& name, const wxString& value);
    // The template's global function with one text argument; its result as text
    // (empty for anything but a string or number, for a missing function, an error).
    std::string CallFunction(const char* name, const std::string& argument);

    wxPanel* Panel() const { return panel_; }
    wxGridBagSizer* Grid() const { return grid_; }
    wxButton* ApplyButton() const { return apply_; }
    // The last error of the template's code, shown under the controls; empty when none.
    const wxString& LastError() const { return lastError_; }
    lua_State* State() const { return L_; }

private:
    void Build();
    std::string RunScript(const std::string& text, const char* entry, const std::string& argument);
    void Retire(wxWindow* window);
    void DestroyRetired();
    void ShowError(const std::string& error);
    void NotifyParent(int reload);
    void OnApply(wxCommandEvent& event);
    void OnManualLink(wxHyperlinkEvent& event);
    void OnTimer(wxTimerEvent& event);

    luaPanel* panel_ = nullptr;
    wxGridBagSizer* grid_ = nullptr;
    wxStaticText* error_ = nullptr;
    wxButton* apply_ = nullptr;
    wxTimer timer_;
    lua_State* L_ = nullptr;
    std::string templateText_;
    std::string modulePath_;
    wxString lastError_;
    std::set<const wxWindow*> retired_;
    bool destroyPending_ = false;
};

} // namespace qvx::protocol
