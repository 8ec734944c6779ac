/*
 * Turns typed text or a press of the break button into send command text and passes it to the
 * parent window as a menu event. The constructor builds a toolbar with two choices above a
 * console; the choices set the error and input modes that the encoder later gets together with the
 * channel. Console events go through OnConsoleInput, which either reports a refusal or hands the
 * encoded commands to Send, while a break reaches Send directly. The two mode setters also serve
 * the choice events, so a change from code and one by the user take the same path.
 */
#include "switch/gui/SendDialog.h"

#include "libqvxcommon/gui/DrawnBitmap.h"
#include "libqvxcommon/gui/kvwButton.h"
#include "libqvxcommon/gui/kvwToolbar.h"
#include "switch/gui/Console.h"

#include <wx/brush.h>
#include <wx/choice.h>
#include <wx/graphics.h>
#include <wx/intl.h>
#include <wx/pen.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace qvx::app::sw {

namespace {

constexpr int kBreakId = 6100;

// A zig-zag broken by a gap: the break.
wxBitmap BreakPicture(bool enabled)
{
    // The left strokes end at x = 9 and the right ones start at x = 15, which leaves the six-pixel
    // gap.
    return qvx::common::DrawTransparentBitmap(wxSize(24, 24), [enabled](wxGraphicsContext& gc) {
        gc.SetPen(wxPen(enabled ? wxColour(200, 30, 30) : wxColour(150, 150, 150), 2));
        gc.StrokeLine(3, 12, 9, 12);
        gc.StrokeLine(9, 12, 9, 18);
        gc.StrokeLine(15, 18, 15, 6);
        gc.StrokeLine(15, 6, 21, 6);
    });
}

} // namespace

SendDialog::SendDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                       const wxSize& size, int channel)
    : wxDialog(parent, id, title, position, size, wxDEFAULT_DIALOG_STYLE, "dialog"), channel_(channel)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    auto* column = new wxBoxSizer(wxVERTICAL);

    toolbar_ = new kvwToolbar(this, wxID_ANY);
    toolbar_->AddTool(new wxStaticText(toolbar_, wxID_ANY, _("Error")));
    wxArrayString errors;
    // wxTRANSLATE only marks the literals for the catalogue; the lookup happens in
    // wxGetTranslation while the dialog is built. The position of an entry becomes the
    // SendErrorMode value through the cast in SetErrorMode, so the order must match that enum.
    for (const char* text : {wxTRANSLATE("None"), wxTRANSLATE("Framing"), wxTRANSLATE("Parity")})
        errors.Add(wxGetTranslation(text));
    errorChoice_ = new wxChoice(toolbar_, wxID_ANY, wxDefaultPosition, wxDefaultSize, errors);
    // SetSelection raises no choice event, so the handler does not run here and errorMode_ keeps
    // its initial value.
    errorChoice_->SetSelection(0);
    errorChoice_->SetToolTip(_("Simulate errors during sending data"));
    toolbar_->AddTool(errorChoice_);
    toolbar_->AddTool(new wxStaticText(toolbar_, wxID_ANY, _("Input Mode")));
    wxArrayString modes;
    // As with the errors, the position is cast to SendInputMode. A new entry also needs the upper
    // bound in SetInputMode raised.
    for (const char* text : {wxTRANSLATE("Line"), wxTRANSLATE("Line with hex"), wxTRANSLATE("Direct"),
                             wxTRANSLATE("Expert"), wxTRANSLATE("Expert 9 Bit")})
        modes.Add(wxGetTranslation(text));
    modeChoice_ = new wxChoice(toolbar_, wxID_ANY, wxDefaultPosition, wxDefaultSize, modes);
    modeChoice_->SetSelection(0);
    modeChoice_->SetToolTip(
        _("Select the input mode.\nLine: Data will be sent by pressing Return\nLine hex: Like Line mode, but $xy "
          "allows the\ninput of hex values\nDirect: Each character will send immediately\nExpert: Hex input with "
          "pauses between the\nsingle bytes in baud rate clocks. For instance:\n01 06 00 02+30 00 02\ninsert a pause "
          "of 48 clock bits between 02 and 00\nExpert 9 Bit: Extends the input for 9 bit values\n101 03 00 01 AC DE "
          "100+10\nFirst and last byte are 9-bit values, the last is\nfollowed by pause of 16 stop bits"));
    toolbar_->AddTool(modeChoice_);
    auto* breakButton = new kvwButton(toolbar_, kBreakId, wxDefaultPosition, wxSize(24, 24));
    breakButton->SetPictures(BreakPicture(true), wxBitmap(), wxBitmap(), BreakPicture(false));
    breakButton->SetToolTip(_("Send a break"));
    toolbar_->AddTool(breakButton);
    column->Add(toolbar_, 0, wxEXPAND);

    console_ = new Console(this, wxID_ANY, "", wxDefaultPosition, wxSize(250, 100));
    // Channel 0 gets light yellow; every other channel gets light blue.
    console_->SetBackgroundColour(channel_ == 0 ? wxColour(255, 255, 192) : wxColour(192, 192, 255));
    console_->SetToolTip(_("Input your sending data here!\nIn line and line quote mode press Enter\nto transmit the "
                           "data! In direct input\neach character is send immediately."));
    column->Add(console_, 0, wxEXPAND);
    // Fitting replaces the size passed to the constructor with the one the sizer needs.
    SetSizerAndFit(column);
    toolbar_->Redraw();

    // The same id is bound for button and menu events, so either kind sends a break.
    Bind(wxEVT_BUTTON, &SendDialog::OnBreak, this, kBreakId);
    Bind(wxEVT_MENU, &SendDialog::OnBreak, this, kBreakId);
    errorChoice_->Bind(wxEVT_CHOICE, &SendDialog::OnErrorChoice, this);
    modeChoice_->Bind(wxEVT_CHOICE, &SendDialog::OnModeChoice, this);
    Bind(wxEVT_CONSOLE_KEY, &SendDialog::OnConsoleInput, this);
    Bind(wxEVT_CONSOLE_LINE, &SendDialog::OnConsoleInput, this);
    Bind(wxEVT_CLOSE_WINDOW, &SendDialog::OnClose, this);
}

// An index outside 0 to 2, including wxNOT_FOUND, leaves both the control and the stored mode as
// they were. The new mode counts from the next console input on, as only that reads it.
void SendDialog::SetErrorMode(int mode)
{
    if (mode < 0 || mode > 2)
        return;
    errorChoice_->SetSelection(mode);
    errorMode_ = static_cast<SendErrorMode>(mode);
}

void SendDialog::SetInputMode(int mode)
{
    if (mode < 0 || mode > 4)
        return;
    modeChoice_->SetSelection(mode);
    inputMode_ = static_cast<SendInputMode>(mode);
    const bool expert = inputMode_ == SendInputMode::Expert || inputMode_ == SendInputMode::Expert9Bit;
    // Both flags are written on each change, so leaving a mode also turns its console behaviour
    // off: from Expert to Direct, direct input becomes true and hex input false.
    console_->SetDirectInput(inputMode_ == SendInputMode::Direct);
    console_->SetHexInput(expert);
    // Choosing an expert mode empties the console, even when coming from the other expert mode.
    if (expert)
        console_->Clear();
    console_->SetInsertionPointEnd();
    console_->SetFocus();
}

// The setter writes the selection back to the control, which raises no new choice event, so this
// cannot loop.
void SendDialog::OnErrorChoice(wxCommandEvent& event)
{
    SetErrorMode(event.GetSelection());
}

void SendDialog::OnModeChoice(wxCommandEvent& event)
{
    SetInputMode(event.GetSelection());
}

// A break depends on the channel alone; the error and input modes play no part.
void SendDialog::OnBreak(wxCommandEvent&)
{
    Send(BreakCommands(channel_));
}

void SendDialog::OnConsoleInput(wxConsoleEvent& event)
{
    const wxString text = event.GetEventType() == wxEVT_CONSOLE_KEY ? wxString(event.character) : event.text;
    // The string view below points into this buffer, so it needs a name that lives until the
    // encoding is done. The length counts bytes, not characters.
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const SendCommandText encoded =
        EncodeSendInput(inputMode_, channel_, errorMode_, std::string_view(utf8.data(), utf8.length()));
    if (encoded.IsRefused()) {
        // Nothing goes out; the frame's log says why.
        wxCommandEvent refused(wxEVT_MENU, kCommandId);
        refused.SetString(wxString::FromUTF8(encoded.refusal));
        // The value 1 marks a refusal. Send leaves the event's integer at its default 0, so the
        // parent can tell the two uses of kCommandId apart.
        refused.SetInt(1);
        refused.SetEventObject(this);
        if (wxWindow* parent = GetParent())
            parent->GetEventHandler()->ProcessEvent(refused);
        return;
    }
    Send(encoded.commands);
}

// ProcessEvent runs the parent's handlers before it returns. Without a parent the commands go
// nowhere.
void SendDialog::Send(const std::string& commands)
{
    wxCommandEvent command(wxEVT_MENU, kCommandId);
    command.SetString(wxString::FromUTF8(commands));
    command.SetEventObject(this);
    if (wxWindow* parent = GetParent())
        parent->GetEventHandler()->ProcessEvent(command);
}

// A close that can be vetoed only hides the dialog, which keeps its modes for the next showing. A
// forced close destroys it, but only after the parent was told, so the event's object is still
// alive in the parent's handler.
void SendDialog::OnClose(wxCloseEvent& event)
{
    if (event.CanVeto())
        event.Veto();
    Hide();
    wxCommandEvent closed(wxEVT_MENU, kClosedId);
    closed.SetEventObject(this);
    if (wxWindow* parent = GetParent())
        parent->GetEventHandler()->ProcessEvent(closed);
    if (!event.CanVeto())
        Destroy();
}

} // namespace qvx::app::sw
