#include "views/data/app/SettingsDialog.h"

#include "viewer/frame/gui/FontPage.h"
#include "viewer/frame/gui/QvxFrame.h"
#include "viewer/frame/gui/SettingsPage.h"
#include "views/data/app/ColorsPage.h"
#include "views/data/app/DumpSettings.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

namespace qvx::app::dataview {

namespace {

// The page shown when the dialog last closed with "Close".
int& RememberedPage()
{
    static int page = 0;
    return page;
}

} // namespace

LayoutPage::LayoutPage(wxWindow* parent, DumpSettings* settings)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel"), settings_(settings)
{
    CreateControls();
    TransferToWindow();
}

LayoutPage::~LayoutPage()
{
    TransferFromWindow();
}

void LayoutPage::CreateControls()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, 10000, _("Columns")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    columns_ = new wxSpinCtrl(this, kColumnsId, "1", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS | wxSP_WRAP,
                              DumpOptions::kMinColumns, DumpOptions::kMaxColumns, DumpOptions::kMinColumns);
    grid->Add(columns_, 0, wxEXPAND | wxALL, 5);
    grid->Add(new wxStaticText(this, 10000, _("Data displayed as")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    const wxString data[] = {_("Hex"), _("Dec"), _("Ascii")};
    dataFormat_ = new wxChoice(this, kDataFormatId, wxDefaultPosition, wxDefaultSize, 3, data);
    grid->Add(dataFormat_, 0, wxEXPAND | wxALL, 5);
    grid->Add(new wxStaticText(this, 10000, _("Address displayed as")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    const wxString address[] = {_("Hex"), _("Dec")};
    addressFormat_ = new wxChoice(this, kAddressFormatId, wxDefaultPosition, wxDefaultSize, 2, address);
    grid->Add(addressFormat_, 0, wxEXPAND | wxALL, 5);
    column->Add(grid, 0, wxEXPAND | wxALL, 5);
    column->Add(new wxStaticLine(this, 10004), 0, wxEXPAND | wxALL, 5);
    dotFilter_ = new wxCheckBox(this, kDotFilterId, _("Show non ascii as dot"));
    column->Add(dotFilter_, 0, wxALL, 5);
    controlNames_ = new wxCheckBox(this, kControlNamesId, _("Name control characters"));
    controlNames_->SetToolTip(_("For control characters show the defined name instead of the value"));
    column->Add(controlNames_, 0, wxALL, 5);
    SetSizer(column);
}

void LayoutPage::TransferToWindow()
{
    columns_->SetValue(std::clamp(settings_->columns, DumpOptions::kMinColumns, DumpOptions::kMaxColumns));
    dataFormat_->SetSelection(std::clamp(settings_->dataFormat, 0, 2));
    addressFormat_->SetSelection(std::clamp(settings_->addressFormat, 0, 1));
    dotFilter_->SetValue(settings_->asciiDotFilter);
    controlNames_->SetValue(settings_->nameControlChars);
}

void LayoutPage::TransferFromWindow()
{
    settings_->columns = columns_->GetValue();
    settings_->dataFormat = std::max(0, dataFormat_->GetSelection());
    settings_->addressFormat = std::max(0, addressFormat_->GetSelection());
    settings_->asciiDotFilter = dotFilter_->GetValue();
    settings_->nameControlChars = controlNames_->GetValue();
}

bool LayoutPage::TransferDataToWindow()
{
    TransferToWindow();
    Unbind(wxEVT_CHECKBOX, &LayoutPage::OnModified, this);
    Unbind(wxEVT_CHOICE, &LayoutPage::OnModified, this);
    Unbind(wxEVT_SPINCTRL, &LayoutPage::OnSpin, this);
    Bind(wxEVT_CHECKBOX, &LayoutPage::OnModified, this);
    Bind(wxEVT_CHOICE, &LayoutPage::OnModified, this);
    Bind(wxEVT_SPINCTRL, &LayoutPage::OnSpin, this);
    return true;
}

bool LayoutPage::TransferDataFromWindow()
{
    TransferFromWindow();
    return true;
}

void LayoutPage::OnModified(wxCommandEvent&)
{
    TransferFromWindow();
    wxCommandEvent modified(wxEVT_SETTINGS_MODIFIED, GetId());
    modified.SetEventObject(this);
    modified.SetClientData(settings_);
    GetParent()->GetEventHandler()->ProcessEvent(modified);
}

void LayoutPage::OnSpin(wxSpinEvent& event)
{
    OnModified(event);
}

SettingsDialog_::SettingsDialog_(wxWindow* parent, wxWindowID id, DumpSettings* settings)
    : wxDialog(parent, id, _("Settings"), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog")
{
    // The pages' changes travel on to the view while the dialog is open.
    SetExtraStyle(GetExtraStyle() & ~wxWS_EX_BLOCK_EVENTS);
    wxAcceleratorEntry help(wxACCEL_NORMAL, WXK_F1, kHelpId);
    SetAcceleratorTable(wxAcceleratorTable(1, &help));

    book_ = new wxToolbook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBK_TOP);
    auto* images = new wxImageList(24, 24);
    for (int kind = 0; kind < 4; ++kind)
        images->Add(SettingsPageBitmap(kind));
    book_->AssignImageList(images);
    book_->AddPage(new LayoutPage(book_, settings), _("Layout"), false, 0);
    book_->AddPage(new FontPage(book_, &settings->fonts), _("Font"), false, 1);
    book_->AddPage(new ColorsPage(book_, settings), _("Colours"), false, 2);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(book_, 1, wxEXPAND | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kHelpId, _("&Help")), 0, wxALL, 5);
    buttons->AddStretchSpacer();
    auto* close = new wxButton(this, wxID_OK, _("&Close"));
    close->SetDefault();
    buttons->Add(close, 0, wxALL, 5);
    column->Add(buttons, 0, wxEXPAND);
    SetSizerAndFit(column);
    Centre();
    Bind(wxEVT_BUTTON, &SettingsDialog_::OnHelp, this, kHelpId);
    Bind(wxEVT_MENU, &SettingsDialog_::OnHelp, this, kHelpId);
}

bool SettingsDialog_::TransferDataToWindow()
{
    for (std::size_t i = 0; i < book_->GetPageCount(); ++i)
        book_->GetPage(i)->TransferDataToWindow();
    const int page = RememberedPage();
    if (page >= 0 && static_cast<std::size_t>(page) < book_->GetPageCount())
        book_->SetSelection(static_cast<std::size_t>(page));
    return true;
}

bool SettingsDialog_::TransferDataFromWindow()
{
    for (std::size_t i = 0; i < book_->GetPageCount(); ++i)
        book_->GetPage(i)->TransferDataFromWindow();
    RememberedPage() = book_->GetSelection();
    return true;
}

void SettingsDialog_::OnHelp(wxCommandEvent&)
{
    const wxString title = book_->GetPageText(static_cast<std::size_t>(std::max(0, book_->GetSelection())));
    wxString destination;
    if (title == _("Layout"))
        destination = "\"Data View - Display Settings\"";
    else if (title == _("Font"))
        destination = "\"Data View - Font Settings\"";
    else if (title == _("Colours"))
        destination = "\"Data View - Colour Rules\"";
    if (destination.empty() || GetParent() == nullptr)
        return;
    wxCommandEvent help(wxEVT_MENU, QvxFrame::kHelpCommand);
    help.SetString(destination);
    GetParent()->GetEventHandler()->AddPendingEvent(help);
}

} // namespace qvx::app::dataview
