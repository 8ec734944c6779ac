#include "libqvxcommon/gui/kvwTextEntry.h"

#include <wx/log.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

kvwTextEntry::kvwTextEntry(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                           const wxSize& size, long style)
    : wxTextCtrl(parent, id, value, pos, size, style, wxDefaultValidator, "text"), lastGood_(value)
{
    Bind(wxEVT_CHAR, &kvwTextEntry::OnChar, this);
    Bind(wxEVT_TEXT, &kvwTextEntry::OnText, this);
}

bool kvwTextEntry::SetPattern(const wxString& pattern)
{
    // wxRegEx reports a bad pattern through the log; a log box is no use here.
    wxLogNull quiet;
    const bool ok = pattern_.Compile(pattern, wxRE_EXTENDED);
    lastGood_ = GetValue();
    return ok;
}

bool kvwTextEntry::Accepts(const wxString& text) const
{
    if (maxLength_ != 0 && text.length() > maxLength_)
        return false;
    return !pattern_.IsValid() || pattern_.Matches(text);
}

void kvwTextEntry::SetMaxLength(unsigned long len)
{
    maxLength_ = len;
}

void kvwTextEntry::DoSetValue(const wxString& value, int flags)
{
    // Values the program sets are its own business; only user edits are checked.
    settingValue_ = true;
    wxTextCtrl::DoSetValue(value, flags);
    settingValue_ = false;
    lastGood_ = GetValue();
}

void kvwTextEntry::Apply(const wxString& text, long caret)
{
    if (!Accepts(text))
        return; // the kept text stays, and the caret where it was
    if (text != GetValue())
        SetValue(text);
    SetInsertionPoint(caret);
}

void kvwTextEntry::SendEnter()
{
    wxWindow* top = wxGetTopLevelParent(this);
    if (!top)
        return;
    wxCommandEvent command(wxEVT_TEXT_ENTER, 0);
    command.SetEventObject(this);
    command.SetString(GetValue());
    top->GetEventHandler()->ProcessEvent(command);
}

bool kvwTextEntry::Navigate(int keyCode)
{
    long from = 0;
    long to = 0;
    GetSelection(&from, &to);
    const long caret = GetInsertionPoint();
    const long last = GetLastPosition();
    switch (keyCode) {
        case WXK_LEFT:
        case WXK_NUMPAD_LEFT: SetInsertionPoint(from != to ? from : std::max(0L, caret - 1)); return true;
        case WXK_RIGHT:
        case WXK_NUMPAD_RIGHT: SetInsertionPoint(from != to ? to : std::min(last, caret + 1)); return true;
        case WXK_HOME:
        case WXK_NUMPAD_HOME: SetInsertionPoint(0); return true;
        case WXK_END:
        case WXK_NUMPAD_END: SetInsertionPointEnd(); return true;
        default: return false;
    }
}

void kvwTextEntry::OnChar(wxKeyEvent& event)
{
    const int keyCode = event.GetKeyCode();
    // Shortcuts (copy, paste, select all, word moves) and selecting with Shift
    // are the toolkit's; whatever they change is checked in OnText.
    if (event.ControlDown() || event.AltDown() || (event.ShiftDown() && keyCode >= WXK_START)) {
        event.Skip();
        return;
    }
    const wxString text = GetValue();
    long from = 0;
    long to = 0;
    GetSelection(&from, &to);
    const long caret = GetInsertionPoint();
    switch (keyCode) {
        case WXK_BACK:
            if (from != to)
                Apply(text.substr(0, from) + text.substr(to), from);
            else if (caret > 0)
                Apply(text.substr(0, caret - 1) + text.substr(caret), caret - 1);
            return;
        case WXK_DELETE:
        case WXK_NUMPAD_DELETE:
            if (from != to)
                Apply(text.substr(0, from) + text.substr(to), from);
            else if (caret < static_cast<long>(text.length()))
                Apply(text.substr(0, caret) + text.substr(caret + 1), caret);
            return;
        case WXK_TAB:
            wxWindow::Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
            return;
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER: SendEnter(); return;
        default: break;
    }
    if (Navigate(keyCode))
        return;
    // Only a real character is ever inserted, never a key code.
    const wxChar ch = event.GetUnicodeKey();
    if (ch == WXK_NONE || ch < WXK_SPACE || ch == WXK_DELETE)
        return;
    Apply(text.substr(0, from) + wxString(ch) + text.substr(to), from + 1);
}

void kvwTextEntry::OnText(wxCommandEvent& event)
{
    if (settingValue_ || Accepts(GetValue())) {
        lastGood_ = GetValue();
        event.Skip();
        return;
    }
    // A paste, drop or other edit broke the pattern: put the last good text back.
    // Not from inside the toolkit's change notification, but right after it.
    if (!restorePending_) {
        restorePending_ = true;
        CallAfter([this] {
            restorePending_ = false;
            if (!Accepts(GetValue())) {
                ChangeValue(lastGood_);
                SetInsertionPointEnd();
            }
        });
    }
}
