/*
 * Builds a settings dialog with a single page, on which two radio buttons choose where the signal
 * is probed. The page works on the caller's integer through a pointer: it loads the buttons from
 * it when built and writes it back in TransferDataFromWindow. The page last shown is kept in a
 * static object that outlives each dialog.
 */
#include "switch/gui/SettingsDialog.h"

#include "libqvxcommon/gui/SignalPageBitmap.h"

#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

namespace qvx::app::sw {

namespace {

constexpr int kSettingsTextId = 10000;
constexpr int kLineId = 10001;
const char* const kTappingTopic = "\"Switch Editor - Signal Probe\"";

} // namespace

// Only the pointer is kept, so the integer must outlive the page. It must not be null, since the
// constructor already reads it in its last step.
TappingPage::TappingPage(wxWindow* book, std::int32_t* tapping)
    : wxPanel(book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      tapping_(tapping)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, kSettingsTextId,
                                 _("Set the tap or probe for each line direct\nafter the input pin (before the "
                                   "signal was\nswitched) or straight in front of the output\n(after manipulating "
                                   "the signal)")),
                0, wxEXPAND | wxALL, 5);
    column->Add(new wxStaticLine(this, kLineId, wxDefaultPosition, wxSize(20, -1)), 0, wxEXPAND | wxALL, 5);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(0);
    grid->AddGrowableCol(1);
    // wxRB_GROUP starts the group and the next button joins it, so selecting one clears the other.
    behindInput_ = new wxRadioButton(this, kBehindInputId, _("Probe behind the input"), wxDefaultPosition,
                                     wxDefaultSize, wxRB_GROUP);
    beforeOutput_ = new wxRadioButton(this, kBeforeOutputId, _("Probe in front of the output"));
    grid->Add(behindInput_, 0, wxEXPAND | wxALL, 5);
    grid->Add(20, 20, 0, wxALIGN_CENTER | wxALL, 5);
    grid->Add(beforeOutput_, 0, wxEXPAND | wxALL, 5);
    grid->Add(20, 20, 0, wxALIGN_CENTER | wxALL, 5);
    column->Add(grid, 0, wxEXPAND);
    column->Add(new wxStaticLine(this, kLineId, wxDefaultPosition, wxSize(20, -1)), 0, wxEXPAND | wxALL, 5);
    SetSizer(column);
    TransferDataToWindow();
}

// Any value other than 0 selects the output button. Storing writes just 0 or 1, so a 5 loaded here
// comes back as 1.
bool TappingPage::TransferDataToWindow()
{
    const bool beforeOutput = *tapping_ != 0;
    beforeOutput_->SetValue(beforeOutput);
    behindInput_->SetValue(!beforeOutput);
    return true;
}

bool TappingPage::TransferDataFromWindow()
{
    *tapping_ = behindInput_->GetValue() ? 0 : 1;
    return true;
}

// Being static, it exists before the base class constructor receives it.
qvx::app::settings::RememberedPage& SettingsDialog::Remembered()
{
    static qvx::app::settings::RememberedPage page;
    return page;
}

SettingsDialog::SettingsDialog(wxWindow* parent, wxWindowID id, std::int32_t* tapping)
    : SettingsBookDialog(parent, id, Remembered(), wxID_HELP)
{
    auto* images = new wxImageList(48, 48);
    for (int i = 0; i < 3; ++i)
        images->Add(qvx::app::signal::SignalSettingsPageBitmap(i));
    // The book takes ownership of the list, so it is not deleted here.
    Book()->AssignImageList(images);
    AddPage(new TappingPage(Book(), tapping), _("Tapping"), 1, kTappingTopic);
    FinishLayout();
}

} // namespace qvx::app::sw
