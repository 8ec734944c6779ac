#include "viewer/frame/gui/GotoDialogBase.h"

#include "libqvxcommon/gui/kvwTextEntry.h"

#include <wx/radiobut.h>
#include <wx/sizer.h>

#include <gtk/gtk.h>

namespace qvx::app {

GotoDialogBase::GotoDialogBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                               const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "dialog")
{
    // Not the radio button before it: the entry of the chosen kind holds the
    // keyboard when the dialog appears.
    Bind(wxEVT_SHOW, [this](wxShowEvent& e) {
        if (e.IsShown() && number_ != nullptr)
            CallAfter([this] {
                // Only when the window manager moved it away: taking the
                // focus again selects the entry's text, and the keys typed
                // since the dialog appeared would be replaced by the next one.
                wxWindow* entry = ByNumber() ? number_ : time_;
                if (gtk_window_get_focus(GTK_WINDOW(GetHandle())) != entry->GetHandle())
                    entry->SetFocus();
            });
        e.Skip();
    });
}

bool GotoDialogBase::Show(bool show)
{
    // Set before the toolkit maps the window: it would give the keyboard to
    // the first radio button, and keys typed before the show event's focus
    // (a busy machine, a window manager's late map) would go there.
    if (show && !IsShown() && number_ != nullptr)
        (ByNumber() ? number_ : time_)->SetFocus();
    return wxDialog::Show(show);
}

bool GotoDialogBase::ByNumber() const
{
    return numberRadio_ == nullptr || numberRadio_->GetValue();
}

wxFlexGridSizer* GotoDialogBase::CreateKindRows(wxWindow* box, const Kind& number, const Kind& time)
{
    // Created in the order the keyboard walks them.
    numberRadio_ = new wxRadioButton(box, kNumberRadio, number.label, wxDefaultPosition, wxDefaultSize, wxRB_GROUP,
                                     wxDefaultValidator, "radioButton");
    number_ = new kvwTextEntry(box, kNumberEntry);
    number_->SetPattern(number.pattern);
    number_->SetToolTip(number.tip);
    timeRadio_ = new wxRadioButton(box, kTimeRadio, time.label, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                   "radioButton");
    time_ = new kvwTextEntry(box, kTimeEntry);
    time_->SetPattern(time.pattern);
    time_->SetToolTip(time.tip);
    numberRadio_->SetValue(true);

    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    grid->Add(numberRadio_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(number_, 0, wxEXPAND | wxALL, 5);
    grid->Add(timeRadio_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(time_, 0, wxEXPAND | wxALL, 5);

    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent& e) {
        OnKindChosen(e.GetId() == kNumberRadio);
        e.Skip();
    });
    // An entry the user goes to (or types into) chooses its kind.
    number_->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        Choose(numberRadio_);
        e.Skip();
    });
    time_->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        Choose(timeRadio_);
        e.Skip();
    });
    return grid;
}

void GotoDialogBase::Choose(wxRadioButton* radio)
{
    if (radio->GetValue())
        return;
    radio->SetValue(true);
    OnKindChosen(radio == numberRadio_);
}

} // namespace qvx::app
