/*
 * Fills the frame ruler's controls from settings and writes changes back, using two sets held by
 * pointer: the live one, which it edits, and the record's, which it only reads. ShowSettings
 * carries values to the controls, ReadFields carries them back. A handler changes the live
 * settings first and calls Notify last, so the parent hears of values already stored. Closing only
 * hides the window, so the same dialog can be shown again.
 */
#include "views/signal/gui/RulerDialog.h"

#include "views/signal/gui/SignalEvents.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include <algorithm>

namespace qvx::app::signal {

// Both pointers are kept, so the settings must outlive the dialog. The numbers given to the spin
// controls here are placeholders: the real values and ranges come with TransferDataToWindow, which
// wx calls when the dialog is initialised.
RulerDialog::RulerDialog(wxWindow* parent, wxWindowID id, const wxString& title, const FrameRulerSettings* record,
                         FrameRulerSettings* live)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog"),
      record_(record), live_(live)
{
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    grid->Add(new wxStaticText(this, 10000, _("Baudrate")), 0, wxALIGN_CENTER_VERTICAL);
    bitRate_ = new wxSpinCtrl(this, kBitRate, "115200", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1, 1000000,
                              115200);
    grid->Add(bitRate_);
    grid->Add(new wxStaticText(this, 10000, _("Spec. limits")), 0, wxALIGN_CENTER_VERTICAL);
    auto* limits = new wxBoxSizer(wxHORIZONTAL);
    auto* min = new wxButton(this, kMin, _("Min"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    min->SetToolTip(_("Set baudrate to the lowest allowed value (-3%)"));
    auto* max = new wxButton(this, kMax, _("Max"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    max->SetToolTip(_("Set the baudrate to the highest allowed value (+3%)"));
    limits->Add(min);
    limits->Add(max, 0, wxLEFT, 4);
    grid->Add(limits);
    dataBitsLabel_ = new wxStaticText(this, kDataBitsLabel, _("Datenbits"));
    grid->Add(dataBitsLabel_, 0, wxALIGN_CENTER_VERTICAL);
    dataBits_ = new wxSpinCtrl(this, kDataBits, "8", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1, 63, 8);
    grid->Add(dataBits_);
    parityLabel_ = new wxStaticText(this, kParityLabel, _("Parity"));
    grid->Add(parityLabel_, 0, wxALIGN_CENTER_VERTICAL);
    // The position in this list is the parity number kept in the settings: 0 is None, 4 is Space.
    // Another order would change what a stored number means.
    const wxString parities[] = {_("None"), _("Odd"), _("Even"), _("Mark"), _("Space")};
    parity_ = new wxChoice(this, kParity, wxDefaultPosition, wxDefaultSize, 5, parities);
    grid->Add(parity_);
    FitFields();

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxALL, 8);
    column->Add(new wxStaticLine(this, 10008), 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* reset = new wxButton(this, kDefault, _("Default"));
    reset->SetToolTip(_("Reset to record protocol settings"));
    buttons->Add(reset);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_CANCEL, _("Close")));
    column->Add(buttons, 0, wxEXPAND | wxALL, 8);
    // Wide enough for the whole title beside the title bar's close box.
    column->SetMinSize(wxSize(GetTextExtent(title).x + 2 * GetCharHeight() + 64, -1));
    SetSizerAndFit(column);
    // Esc and the title bar's close box act as the Close button, and so end in OnClose.
    SetEscapeId(wxID_CANCEL);

    Bind(wxEVT_BUTTON, &RulerDialog::OnMin, this, kMin);
    Bind(wxEVT_BUTTON, &RulerDialog::OnMax, this, kMax);
    Bind(wxEVT_BUTTON, &RulerDialog::OnDefault, this, kDefault);
    Bind(wxEVT_BUTTON, &RulerDialog::OnClose, this, wxID_CANCEL);
    Bind(wxEVT_SPINCTRL, &RulerDialog::OnDataBits, this, kDataBits);
    Bind(wxEVT_SPINCTRL, &RulerDialog::OnBitRate, this, kBitRate);
    Bind(wxEVT_CHOICE, &RulerDialog::OnParity, this, kParity);
}

// The spin ranges are the record's limits (the live settings copy them), so a
// value typed within them is taken as it stands.
void RulerDialog::ShowSettings(const FrameRulerSettings& s)
{
    // The range goes before the value, because a spin control holds its value within the range in
    // force. If the maximum lies below the minimum, the minimum stands for both: limits 9600 and 0
    // give 9600 to 9600.
    bitRate_->SetRange(s.bitRateMin, std::max(s.bitRateMin, s.bitRateMax));
    bitRate_->SetValue(ShownBitRate(s));
    dataBits_->SetRange(s.dataBitsMin, std::max(s.dataBitsMin, s.dataBitsMax));
    dataBits_->SetValue(ShownDataBits(s));
    // A parity outside 0 to 4 leaves the choice empty.
    parity_->SetSelection(s.parity >= 0 && s.parity < 5 ? s.parity : wxNOT_FOUND);
    dataBitsLabel_->Enable(DataBitsEditable(s));
    dataBits_->Enable(DataBitsEditable(s));
    parityLabel_->Enable(ParityEditable(s));
    parity_->Enable(ParityEditable(s));
    FitFields();
    Fit();
}

void RulerDialog::FitFields()
{
    // At least 120 pixels, and never less than GTK draws them (a spin control
    // with both buttons, as wide as its range's longest number).
    for (wxWindow* field : {static_cast<wxWindow*>(bitRate_), static_cast<wxWindow*>(dataBits_),
                            static_cast<wxWindow*>(parity_)}) {
        // The best size is cached and depends on the range, so the old sizes are dropped before
        // measuring again. A best width of 90 becomes 120, one of 150 stays 150.
        field->SetMinSize(wxDefaultSize);
        field->InvalidateBestSize();
        field->SetMinSize(wxSize(std::max(120, field->GetBestSize().x), -1));
    }
}

bool RulerDialog::TransferDataToWindow()
{
    ShowSettings(*live_);
    return true;
}

// Takes all three fields, whichever one changed. An empty parity choice is stored as wxNOT_FOUND,
// which ShowSettings shows as empty again.
void RulerDialog::ReadFields()
{
    live_->bitRate = bitRate_->GetValue();
    live_->dataBits = dataBits_->GetValue();
    live_->parity = parity_->GetSelection();
}

// ProcessEvent is synchronous: the parent's handlers have run when this returns. Without a parent
// the live settings keep the change and no event is sent.
void RulerDialog::Notify()
{
    wxRulerNotifyEvent event(GetId(), this);
    event.settings = *live_;
    if (GetParent() != nullptr)
        GetParent()->GetEventHandler()->ProcessEvent(event);
}

void RulerDialog::OnMin(wxCommandEvent&)
{
    RulerToMinimum(*live_, *record_);
    ShowSettings(*live_);
    Notify();
}

void RulerDialog::OnMax(wxCommandEvent&)
{
    RulerToMaximum(*live_, *record_);
    ShowSettings(*live_);
    Notify();
}

void RulerDialog::OnDefault(wxCommandEvent&)
{
    *live_ = *record_;
    ShowSettings(*record_);
    Notify();
}

void RulerDialog::OnDataBits(wxSpinEvent&)
{
    ReadFields();
    // Works on the live settings after the typed count is in them; the refresh then shows whatever
    // this call left there.
    RulerDataBits(*live_, *record_, live_->dataBits);
    ShowSettings(*live_);
    Notify();
}

// The fields are not rewritten, since ReadFields has just made the live settings equal to them.
void RulerDialog::OnBitRate(wxSpinEvent&)
{
    ReadFields();
    Notify();
}

void RulerDialog::OnParity(wxCommandEvent&)
{
    ReadFields();
    Notify();
}

void RulerDialog::OnClose(wxCommandEvent&)
{
    Hide();
}

} // namespace qvx::app::signal
