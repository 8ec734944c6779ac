/*
 * Edits one row's colour and three switches straight in the SignalLine it is given. The
 * constructor loads the controls from the row once; after that each event writes one field and
 * then calls SendModify, so a receiver finds the row already changed.
 */
#include "views/signal/gui/SignalControlDialog.h"

#include "views/signal/core/SignalRows.h"
#include "views/signal/gui/SignalEvents.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/sizer.h>
#include <wx/statline.h>

namespace qvx::app::signal {

// The row must not be null, since its name becomes the title, and it must outlive the dialog,
// which keeps the pointer.
SignalControlDialog::SignalControlDialog(wxWindow* parent, wxWindowID id, SignalLine* row)
    : wxDialog(parent, id, row->name, wxDefaultPosition, wxDefaultSize, wxCAPTION, "dialog"), row_(row)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    colour_ = new wxColourPickerCtrl(this, kColourId, *wxBLACK);
    colour_->SetColour(wxColour(row->signalColour.red, row->signalColour.green, row->signalColour.blue));
    column->Add(colour_, 0, wxEXPAND | wxALL, 5);
    const wxString texts[] = {_("Data A"), _("Data B"), _("Invers signal")};
    // Same order as the texts and the ids from kDataAId: index 2 is the inverted switch, id 10003.
    // Box and OnCheck depend on this order.
    const std::uint8_t values[] = {row->dataFrameA, row->dataFrameB, row->inverted};
    for (int i = 0; i < 3; ++i) {
        boxes_[i] = new wxCheckBox(this, kDataAId + i, texts[i]);
        boxes_[i]->SetValue(values[i] != 0);
        column->Add(boxes_[i], 0, wxLEFT | wxRIGHT | wxTOP, 5);
    }
    column->Add(new wxStaticLine(this, kLineId, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL), 0, wxEXPAND | wxALL,
                5);
    // wxDialog itself handles wxID_CANCEL, so the button needs no handler here.
    column->Add(new wxButton(this, wxID_CANCEL, _("Close")), 0, wxALIGN_CENTRE | wxALL, 5);
    SetSizerAndFit(column);

    Bind(wxEVT_CHECKBOX, &SignalControlDialog::OnCheck, this);
    Bind(wxEVT_COLOURPICKER_CHANGED, &SignalControlDialog::OnColour, this, kColourId);
    SetFocus();
}

// Id 10002 gives boxes_[1]; an id outside the three switches gives null.
wxCheckBox* SignalControlDialog::Box(int id) const
{
    return id >= kDataAId && id <= kInvertedId ? boxes_[id - kDataAId] : nullptr;
}

void SignalControlDialog::OnCheck(wxCommandEvent& event)
{
    const std::uint8_t on = event.IsChecked() ? 1 : 0;
    switch (event.GetId()) {
        case kDataAId: row_->dataFrameA = on; break;
        case kDataBId: row_->dataFrameB = on; break;
        case kInvertedId: row_->inverted = on; break;
        // A check box with another id changes nothing and is not announced.
        default: return;
    }
    SendModify(this, false);
}

void SignalControlDialog::OnColour(wxColourPickerEvent& event)
{
    const wxColour picked = event.GetColour();
    row_->signalColour = Rgb{picked.Red(), picked.Green(), picked.Blue()};
    SendModify(this, true);
}

} // namespace qvx::app::signal
