/*
 * Key presses reach OnChar before the text control acts on them. It drops what the hex filter
 * refuses, then passes a typed character or the line under the cursor to the parent through
 * HandToParent, and finally skips the event so that the control still edits its text.
 */
#include "switch/gui/Console.h"

#include "switch/core/ConsoleRules.h"

namespace qvx::app::sw {

wxIMPLEMENT_DYNAMIC_CLASS(wxConsoleEvent, wxEvent);
wxDEFINE_EVENT(wxEVT_CONSOLE_KEY, wxConsoleEvent);
wxDEFINE_EVENT(wxEVT_CONSOLE_LINE, wxConsoleEvent);

Console::Console(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& position, const wxSize& size)
    : wxTextCtrl(parent, id, text, position, size, wxTE_MULTILINE | wxHSCROLL | wxTE_PROCESS_ENTER, wxDefaultValidator,
                 "text")
{
    Bind(wxEVT_CHAR, &Console::OnChar, this);
}

void Console::SetHexInput(bool on)
{
    hexInput_ = on;
}

void Console::HandToParent(wxConsoleEvent& event)
{
    event.SetEventObject(this);
    if (wxWindow* parent = GetParent())
        parent->GetEventHandler()->ProcessEvent(event);
}

void Console::OnChar(wxKeyEvent& event)
{
    const wxUniChar unicode = event.GetUnicodeKey();
    // Delete is tested by key code because its character value, 127, lies above the range below
    // 0x20 that covers Enter, Tab and Backspace.
    const bool control = unicode.GetValue() < 0x20 || event.GetKeyCode() == WXK_DELETE;
    // The hex filter refuses the character before anything sees it; control keys pass.
    if (hexInput_ && unicode != WXK_NONE && !control && !IsHexInputCharacter(unicode))
        return;
    if (directInput_) {
        if (const auto character = DirectInputCharacter(unicode, event.ShiftDown())) {
            wxConsoleEvent key(wxEVT_CONSOLE_KEY);
            key.character = *character;
            HandToParent(key);
        }
    } else if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) {
        wxConsoleEvent line(wxEVT_CONSOLE_LINE);
        // The line is read before Skip lets the control insert the break, so the text and cursor
        // are still those the user saw when pressing Enter.
        line.text = LineAround(GetValue(), GetInsertionPoint());
        HandToParent(line);
    }
    event.Skip(); // the control inserts the character as usual
}

} // namespace qvx::app::sw
