/*
 * Lets the user choose between the fixed width font and one of their own, working directly on a
 * FontSettings object and an optional bool that the caller owns. LoadControls copies these into
 * the controls. A change by the user goes the other way, through OnCheck or OnFontPicked to
 * NotifyChanged, which stores first and then tells the parent.
 */
#include "viewer/frame/gui/FontPage.h"

#include "viewer/frame/gui/SettingsPage.h"

#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace qvx::app {

namespace {

// The mono-space font in the size of the GUI's default font. GTK's "fixed"
// system font is its ordinary sans font, so the family is asked for by name.
wxFont FixedWidthFont()
{
    // A size of 10 points stands in when the toolkit has no valid default font.
    const wxFont gui = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    return wxFont(wxFontInfo(gui.IsOk() ? gui.GetPointSize() : 10).Family(wxFONTFAMILY_TELETYPE));
}

} // namespace

// Both fonts start out equal; only font_ can be replaced later, so the system font stays as it was
// read here.
FontSettings::FontSettings() : font_(FixedWidthFont()), systemFont_(FixedWidthFont()) {}

FontPage::FontPage(wxWindow* parent, FontSettings* settings, const FontPageExtras& extras)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      settings_(settings), flag_(extras.flag)
{
    auto* page = new wxBoxSizer(wxVERTICAL);
    auto* group = new wxStaticBoxSizer(
        new wxStaticBox(this, wxID_ANY, _("Font"), wxDefaultPosition, wxDefaultSize, 0, "groupBox"), wxVERTICAL);
    check_ = new wxCheckBox(group->GetStaticBox(), kCheckId, _("Use the system fixed width font"), wxDefaultPosition,
                            wxDefaultSize, 0, wxDefaultValidator, "check");
    group->Add(check_, 0, wxEXPAND | wxALL, 5);
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(group->GetStaticBox(), kLabelId,
                               extras.fontLabel.empty() ? _("Editor font") : extras.fontLabel, wxDefaultPosition,
                               wxDefaultSize, 0, "staticText"),
              0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    picker_ =
        new wxFontPickerCtrl(group->GetStaticBox(), kPickerId, settings_->GetFont(), wxDefaultPosition, wxDefaultSize,
                             wxFNTP_FONTDESC_AS_LABEL | wxFNTP_USEFONT_FOR_LABEL, wxDefaultValidator, "fontpicker");
    grid->Add(picker_, 1, wxEXPAND | wxALL, 5);
    // With a second check box the grid takes no spare height, so that box follows directly below
    // the picker.
    group->Add(grid, extras.flag != nullptr ? 0 : 1, wxEXPAND | wxALL, 5);
    if (flag_ != nullptr) {
        flagBox_ = new wxCheckBox(group->GetStaticBox(), kFlagId, extras.flagLabel, wxDefaultPosition, wxDefaultSize, 0,
                                  wxDefaultValidator, "check");
        group->Add(flagBox_, 0, wxEXPAND | wxALL, 5);
    }
    page->Add(group, 1, wxEXPAND | wxALL, 5);
    SetSizer(page);
    LoadControls();
    Bind(wxEVT_CHECKBOX, &FontPage::OnCheck, this);
    Bind(wxEVT_FONTPICKER_CHANGED, &FontPage::OnFontPicked, this, kPickerId);
}

FontPage::~FontPage()
{
    // The settings and the flag are written once more here, so both must outlive the page. The
    // child controls still exist at this point, since the base class destroys them later.
    StoreControls();
}

void FontPage::LoadControls()
{
    check_->SetValue(settings_->GetUseSystemFont());
    picker_->Enable(!settings_->GetUseSystemFont());
    picker_->SetSelectedFont(settings_->GetFont());
    if (flagBox_ != nullptr)
        flagBox_->SetValue(*flag_);
}

void FontPage::StoreControls()
{
    // The picked font is not copied here; OnFontPicked has already put it into the settings.
    settings_->SetUseSystemFont(check_->GetValue());
    if (flagBox_ != nullptr)
        *flag_ = flagBox_->GetValue();
}

bool FontPage::TransferDataToWindow()
{
    LoadControls();
    return true;
}

bool FontPage::TransferDataFromWindow()
{
    StoreControls();
    return true;
}

void FontPage::OnCheck(wxCommandEvent& event)
{
    // Check box events travel up from child windows, so one that comes from neither of the page's
    // own boxes is passed on.
    if (event.GetEventObject() != check_ && (flagBox_ == nullptr || event.GetEventObject() != flagBox_)) {
        event.Skip();
        return;
    }
    picker_->Enable(!check_->GetValue());
    NotifyChanged();
}

void FontPage::OnFontPicked(wxFontPickerEvent& event)
{
    settings_->SetFont(event.GetFont());
    NotifyChanged();
}

void FontPage::NotifyChanged()
{
    // Stored before the event goes out, because the parent's handler runs inside ProcessEvent and
    // may read the settings there.
    StoreControls();
    wxCommandEvent changed(wxEVT_SETTINGS_MODIFIED, GetId());
    changed.SetClientData(settings_);
    changed.SetEventObject(this);
    if (wxWindow* parent = GetParent())
        parent->GetEventHandler()->ProcessEvent(changed);
}

} // namespace qvx::app
