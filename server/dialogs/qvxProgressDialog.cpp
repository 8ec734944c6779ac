/*
 * Holds two small dialogs with gauges. The first is driven from outside: its owner reports
 * progress through Update and reads back from it whether to go on, while the abort handlers merely
 * set a flag. The second drives itself: a 10 ms timer calls Tick, which runs the gauge down and
 * finally accepts the dialog.
 */
#include "server/dialogs/qvxProgressDialog.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>

namespace qvx::server {

qvxProgressDialog::qvxProgressDialog(const wxString& title, const wxString& message, int range)
    : wxDialog(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog"),
      range_(range)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_ANY, message), 1, wxEXPAND | wxALL, 10);
    gauge_ = new wxGauge(this, wxID_ANY, range, wxDefaultPosition, wxSize(300, -1), wxGA_HORIZONTAL);
    column->Add(gauge_, 1, wxEXPAND | wxALL, 10);
    column->Add(new wxButton(this, wxID_CANCEL, _("Abort")), 0, wxALIGN_CENTER | wxALL, 4);
    SetSizerAndFit(column);
    Bind(wxEVT_BUTTON, &qvxProgressDialog::OnAbort, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &qvxProgressDialog::OnClose, this);
    Show();
}

qvxProgressDialog::~qvxProgressDialog() = default;

// Values outside 0 to range_ leave the gauge as it was, but the abort state is still returned.
// Update runs no event loop, so an abort shows here once the owner has let events through.
bool qvxProgressDialog::Update(int value)
{
    if (value >= 0 && value <= range_)
        gauge_->SetValue(value);
    return !aborted_;
}

int qvxProgressDialog::Value() const
{
    return gauge_->GetValue();
}

// The event is not skipped, so wxDialog's own cancel handling does not run and the window stays
// up.
void qvxProgressDialog::OnAbort(wxCommandEvent&)
{
    aborted_ = true;
}

void qvxProgressDialog::OnClose(wxCloseEvent& event)
{
    // The owner destroys the window when its job has ended.
    aborted_ = true;
    // A close that cannot be vetoed still sets the flag.
    if (event.CanVeto())
        event.Veto();
}

class ViewDefaultDialog::Timer : public wxTimer {
public:
    // The dialog owns its timer through timer_, so the reference stays valid for the timer's whole
    // life.
    explicit Timer(ViewDefaultDialog& dialog) : dialog_(dialog) {}
    void Notify() override { dialog_.Tick(); }

private:
    ViewDefaultDialog& dialog_;
};

ViewDefaultDialog::ViewDefaultDialog(wxWindow* parent, wxWindowID id, const wxString& title, bool countdown)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog")
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_ANY, _("Save the current position, size\nand settings as default.")), 0,
                wxEXPAND | wxALL, 20);
    auto* buttons = new wxStdDialogButtonSizer();
    // The countdown form has no OK button: waiting accepts and Cancel refuses.
    if (countdown) {
        gauge_ = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(-1, 6));
        gauge_->SetValue(100);
        column->Add(gauge_, 0, wxEXPAND | wxLEFT | wxRIGHT, 20);
        timer_ = std::make_unique<Timer>(*this);
        timer_->Start(10);
    } else {
        buttons->AddButton(new wxButton(this, wxID_OK));
    }
    buttons->AddButton(new wxButton(this, wxID_CANCEL));
    buttons->Realize();
    column->Add(buttons, 0, wxEXPAND | wxALL, 20);
    SetSizerAndFit(column);
}

// Defined here because the unique_ptr needs the complete Timer type to delete it.
ViewDefaultDialog::~ViewDefaultDialog()
{
    if (timer_)
        timer_->Stop();
}

// From 100, the first 99 ticks show 99 down to 1; the hundredth reaches 0 and accepts, about one
// second after the start.
void ViewDefaultDialog::Tick()
{
    if (--countdown_ > 0) {
        if (gauge_)
            gauge_->SetValue(countdown_);
        return;
    }
    // Back to the full count, so Countdown() gives 100 again after accepting.
    countdown_ = 100;
    if (timer_)
        timer_->Stop();
    if (IsModal())
        EndModal(wxID_OK);
}

} // namespace qvx::server
