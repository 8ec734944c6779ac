/*
 * Edits a DumpSettings object in place through a book of three pages. LayoutPage copies the
 * settings into its controls, and each change copies all five controls back before the parent
 * hears of it. The pages keep pointers into the settings, and LayoutPage writes through its
 * pointer once more on destruction, so the settings must outlive the dialog. The page to open on
 * is kept in a static object shared by successive dialogs.
 */
#include "views/data/app/SettingsDialog.h"

#include "viewer/frame/gui/FontPage.h"
#include "viewer/frame/gui/SettingsPage.h"
#include "views/data/app/ColorsPage.h"
#include "views/data/app/DumpSettings.h"

#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include <algorithm>

namespace qvx::app::dataview {

LayoutPage::LayoutPage(wxWindow* parent, DumpSettings* settings)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel"), settings_(settings)
{
    CreateControls();
    TransferToWindow();
}

LayoutPage::~LayoutPage()
{
    // Stores the final state of the controls, including changes that no event announced. The child
    // controls still exist here, as the wxWindow base destroys them later.
    TransferFromWindow();
}

void LayoutPage::CreateControls()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, 10000, _("Columns")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // With wxSP_WRAP a step above the maximum goes on at the minimum, and the reverse. The initial
    // value is replaced as soon as the constructor calls TransferToWindow.
    columns_ = new wxSpinCtrl(this, kColumnsId, "1", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS | wxSP_WRAP,
                              DumpOptions::kMinColumns, DumpOptions::kMaxColumns, DumpOptions::kMinColumns);
    grid->Add(columns_, 0, wxEXPAND | wxALL, 5);
    grid->Add(new wxStaticText(this, 10000, _("Data displayed as")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The position in the list is the number stored in dataFormat: 0 Hex, 1 Dec, 2 Ascii.
    // Reordering the entries would change the meaning of saved settings; the address list below
    // works the same way.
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
    // Stored values out of range are brought to the nearest entry, so a dataFormat of 7 selects
    // Ascii and -1 selects Hex.
    dataFormat_->SetSelection(std::clamp(settings_->dataFormat, 0, 2));
    addressFormat_->SetSelection(std::clamp(settings_->addressFormat, 0, 1));
    dotFilter_->SetValue(settings_->asciiDotFilter);
    controlNames_->SetValue(settings_->nameControlChars);
}

void LayoutPage::TransferFromWindow()
{
    settings_->columns = columns_->GetValue();
    // GetSelection gives wxNOT_FOUND (-1) when nothing is selected, which is stored as 0.
    settings_->dataFormat = std::max(0, dataFormat_->GetSelection());
    settings_->addressFormat = std::max(0, addressFormat_->GetSelection());
    settings_->asciiDotFilter = dotFilter_->GetValue();
    settings_->nameControlChars = controlNames_->GetValue();
}

bool LayoutPage::TransferDataToWindow()
{
    TransferToWindow();
    // Removing the handlers first keeps a repeated call from binding them twice, which would
    // announce each change twice. On the first call there is nothing to remove and Unbind just
    // returns false.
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
    // The settings must be current before the event goes out, because the parent handles it within
    // ProcessEvent and may read them through the client data.
    TransferFromWindow();
    wxCommandEvent modified(wxEVT_SETTINGS_MODIFIED, GetId());
    modified.SetEventObject(this);
    modified.SetClientData(settings_);
    GetParent()->GetEventHandler()->ProcessEvent(modified);
}

void LayoutPage::OnSpin(wxSpinEvent& event)
{
    // wxSpinEvent derives from wxCommandEvent, so it can be passed on; a separate handler is
    // needed for the event type's signature.
    OnModified(event);
}

settings::RememberedPage& SettingsDialog_::Remembered()
{
    // Must remain static, as the constructor passes it to the base class before this object is
    // built.
    static settings::RememberedPage page;
    return page;
}

SettingsDialog_::SettingsDialog_(wxWindow* parent, wxWindowID id, DumpSettings* settings)
    : SettingsBookDialog(parent, id, Remembered())
{
    auto* images = new wxImageList(24, 24);
    for (int kind = 0; kind < 4; ++kind)
        images->Add(SettingsPageBitmap(kind));
    // AssignImageList hands ownership to the book. The numbers 0 to 2 given to AddPage are indexes
    // into this list.
    Book()->AssignImageList(images);
    AddPage(new LayoutPage(Book(), settings), _("Layout"), 0, "\"Data View - Display Settings\"");
    AddPage(new FontPage(Book(), &settings->fonts), _("Font"), 1, "\"Data View - Font Settings\"");
    AddPage(new ColorsPage(Book(), settings), _("Colours"), 2, "\"Data View - Colour Rules\"");
    FinishLayout(5, 5);
    Centre();
}

} // namespace qvx::app::dataview
