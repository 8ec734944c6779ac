#include "switch/gui/SettingsDialog.h"

#include "server/settings/gui/SettingsBook.h"
#include "viewer/frame/gui/QvxFrame.h"
#include "views/signal/pictures/SignalPageBitmap.h"

#include <wx/accel.h>
#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/toolbook.h>

namespace qvx::app::sw {

namespace {

constexpr int kTextId = 10000;
constexpr int kLineId = 10001;
const char* const kTappingTopic = "\"Switch Editor - Signal Probe\"";

} // namespace

TappingPage::TappingPage(wxWindow* book, std::int32_t* tapping)
    : wxPanel(book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      tapping_(tapping)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, kTextId,
                                 _("Set the tap or probe for each line direct\nafter the input pin (before the "
                                   "signal was\nswitched) or straight in front of the output\n(after manipulating "
                                   "the signal)")),
                0, wxEXPAND | wxALL, 5);
    column->Add(new wxStaticLine(this, kLineId, wxDefaultPosition, wxSize(20, -1)), 0, wxEXPAND | wxALL, 5);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(0);
    grid->AddGrowableCol(1);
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

qvx::app::settings::RememberedPage& SettingsDialog::Remembered()
{
    static qvx::app::settings::RememberedPage page;
    return page;
}

SettingsDialog::SettingsDialog(wxWindow* parent, wxWindowID id, std::int32_t* tapping)
    : wxDialog(parent, id, _("Settings"), wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX,
               "dialog")
{
    // Command events go on to the frame (Help asks it for the manual).
    SetExtraStyle(GetExtraStyle() & ~wxWS_EX_BLOCK_EVENTS);
    wxAcceleratorEntry help(wxACCEL_NORMAL, WXK_F1, wxID_HELP);
    SetAcceleratorTable(wxAcceleratorTable(1, &help));

    auto* images = new wxImageList(48, 48);
    for (int i = 0; i < 3; ++i)
        images->Add(qvx::app::signal::SignalSettingsPageBitmap(i));
    auto* book = new wxToolbook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBK_TOP, "");
    book->AssignImageList(images);
    book->AddPage(new TappingPage(book, tapping), _("Tapping"), false, 1);
    book_ = book;

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(book, 1, wxEXPAND);
    column->Add(qvx::app::settings::CreateHelpCloseRow(this, wxID_HELP), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(column);
    Bind(wxEVT_BUTTON, &SettingsDialog::OnHelp, this, wxID_HELP);
    Bind(wxEVT_MENU, &SettingsDialog::OnHelp, this, wxID_HELP);
}

bool SettingsDialog::TransferDataToWindow()
{
    return qvx::app::settings::TransferPagesToWindow(*book_, Remembered());
}

bool SettingsDialog::TransferDataFromWindow()
{
    return qvx::app::settings::TransferPagesFromWindow(*book_, Remembered());
}

void SettingsDialog::OnHelp(wxCommandEvent&)
{
    wxCommandEvent help(wxEVT_MENU, QvxFrame::kHelpCommand);
    if (dynamic_cast<TappingPage*>(book_->GetCurrentPage()) != nullptr)
        help.SetString(kTappingTopic);
    help.SetEventObject(this);
    if (wxWindow* parent = GetParent())
        parent->GetEventHandler()->ProcessEvent(help);
}

} // namespace qvx::app::sw
