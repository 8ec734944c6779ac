/*
 * Lets the user choose when records are saved automatically, into which folder and under which
 * prefix, with a live preview of the file name. The constructor builds the controls, binds the
 * handlers and then fills the controls from the settings. While the page is open only the controls
 * and mode_ change; the destructor writes them back. The settings object must therefore outlive
 * the page.
 */
#include "server/settings/pages/AutoSavePage.h"

#include "libqvxcommon/gui/StandardPaths.h"
#include "server/settings/AnalyzerSettings.h"
#include "server/settings/SettingsPageRules.h"
#include "server/settings/pages/PageLayout.h"

#include <wx/filepicker.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <ctime>

namespace qvx::app::settings {

AutoSavePage::AutoSavePage(wxWindow* book, AnalyzerSettings* settings) : wxPanel(book, wxID_ANY), settings_(settings)
{
    auto* page = new wxBoxSizer(wxVERTICAL);

    auto* saveBox = MakeBox(this, _("Save record automatically"));
    const wxString labels[] = {_("After stop a synchronous record"), _("After each stop"), _("Never")};
    for (int mode = 0; mode < 3; ++mode) {
        // The ids run on from IdAfterSynchronous in mode order, which the ranged Bind below and
        // OnModeSelected rely on. Only the first button carries wxRB_GROUP, so the three exclude
        // one another.
        modes_[mode] = new wxRadioButton(saveBox->GetStaticBox(), IdAfterSynchronous + mode, labels[mode],
                                         wxDefaultPosition, wxDefaultSize, mode == 0 ? wxRB_GROUP : 0);
        saveBox->Add(modes_[mode], 0, wxALL, 4);
    }
    page->Add(saveBox, 0, wxEXPAND | wxALL, 8);

    auto* placeBox = MakeBox(this, _("Storage place and file naming"));
    wxWindow* place = placeBox->GetStaticBox();
    auto* grid = new wxFlexGridSizer(2, wxSize(8, 6));
    grid->AddGrowableCol(1);
    grid->Add(MakeLabel(place, _("Store folder"), 10003), 0, wxALIGN_CENTER_VERTICAL);
    // The folder need not exist yet: it is kept as typed.
    folder_ = new wxDirPickerCtrl(place, IdFolder, wxEmptyString, wxEmptyString, wxDefaultPosition, wxSize(320, -1),
                                  wxDIRP_USE_TEXTCTRL);
    grid->Add(folder_, 1, wxEXPAND);
    grid->Add(MakeLabel(place, _("File prefix/name"), 10003), 0, wxALIGN_CENTER_VERTICAL);
    prefix_ = new wxTextCtrl(place, IdPrefix, wxEmptyString, wxDefaultPosition, wxSize(80, -1));
    grid->Add(prefix_);
    // Fills the label column of the third row, so that the preview lands under the prefix field.
    grid->AddSpacer(0);
    preview_ = new wxStaticText(place, IdPreview, "FILENAME");
    grid->Add(preview_);
    placeBox->Add(grid, 0, wxEXPAND | wxALL, 4);
    page->Add(placeBox, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(page);
    page->Fit(this);

    Bind(wxEVT_RADIOBUTTON, &AutoSavePage::OnModeSelected, this, IdAfterSynchronous, IdNever);
    prefix_->Bind(wxEVT_TEXT, &AutoSavePage::OnPrefixChanged, this);
    // This has to follow the Bind calls, because filling the prefix field triggers the handler
    // that builds the first preview.
    FillControls();
}

AutoSavePage::~AutoSavePage()
{
    // The child controls still exist here, since the window base class destroys them only after
    // this body has run.
    StoreValues();
}

void AutoSavePage::FillControls()
{
    // A stored mode outside 0 to 2 checks no button but stays in mode_, so it is written back
    // unchanged unless the user picks one.
    mode_ = settings_->AutosaveMode();
    if (mode_ >= 0 && mode_ < 3)
        modes_[mode_]->SetValue(true);
    const std::string& folder = settings_->AutosaveDirectory();
    // With no folder stored the desktop is shown, and StoreValues then saves that path like a
    // typed one.
    folder_->SetPath(folder.empty() ? kvw::wxStandardPaths::GetDesktopDir() : wxString::FromUTF8(folder));
    // SetValue raises the change event, so the preview is built at once.
    prefix_->SetValue(wxString::FromUTF8(settings_->AutosaveFilePrefix()));
}

void AutoSavePage::StoreValues()
{
    settings_->SetAutosaveMode(mode_);
    // The text as typed: the picker itself may drop a folder that does not exist yet.
    const wxString folder = folder_->HasTextCtrl() ? folder_->GetTextCtrlValue() : folder_->GetPath();
    settings_->SetAutosaveDirectory(folder.ToStdString(wxConvUTF8));
    settings_->SetAutosaveFilePrefix(prefix_->GetValue().ToStdString(wxConvUTF8));
}

void AutoSavePage::OnModeSelected(wxCommandEvent& event)
{
    mode_ = event.GetId() == IdAfterSynchronous ? 0 : event.GetId() == IdAfterEachStop ? 1 : 2;
}

void AutoSavePage::OnPrefixChanged(wxCommandEvent& event)
{
    event.Skip();
    // The field takes only what a project keeps: a "/" (typed or pasted) is
    // dropped at once, so the page stores what it shows.
    const std::string typed = prefix_->GetValue().ToStdString(wxConvUTF8);
    if (!AnalyzerSettings::IsUsableAutosaveFilePrefix(typed)) {
        // The caret moves back by the number of removed slashes: after typing "/" behind the "a"
        // of "ab" it stands at 2, one is dropped, and it returns to 1.
        const long at = prefix_->GetInsertionPoint();
        wxString kept = prefix_->GetValue();
        const int dropped = kept.Replace("/", "");
        // Unlike SetValue, ChangeValue sends no text event, so this handler does not call itself
        // again.
        prefix_->ChangeValue(kept);
        prefix_->SetInsertionPoint(std::max(0L, at - dropped));
    }
    // The field is read again because its text may just have been corrected; the time in the name
    // is that of the last edit.
    preview_->SetLabel(wxString::FromUTF8(
        AutosaveFileName(prefix_->GetValue().ToStdString(wxConvUTF8), settings_->SerialNumber(), std::time(nullptr))));
}

} // namespace qvx::app::settings
