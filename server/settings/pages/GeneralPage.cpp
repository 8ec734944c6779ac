/*
 * Builds two pages of the settings dialog and moves values between their controls and the shared
 * AnalyzerSettings record. Both pages fill their controls at the end of the constructor and write
 * them back in the destructor, so the record must outlive the dialog. The tuning page also takes
 * part in the dialog's transfers, and its rows come from one table that gives each field its
 * label, range and defaults. Restoring the defaults changes the controls alone; the record follows
 * at the next store.
 */
#include "server/settings/pages/GeneralPage.h"

#include "server/settings/AnalyzerSettings.h"
#include "server/settings/pages/PageLayout.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

namespace qvx::app::settings {

GeneralPage::GeneralPage(wxWindow* book, AnalyzerSettings* settings) : wxPanel(book, wxID_ANY), settings_(settings)
{
    auto* page = new wxBoxSizer(wxVERTICAL);
    // The texts wrap a little wider than the dialog is while it is being built.
    const wxWindow* dialog = wxGetTopLevelParent(book);
    // Without a dialog the width counts as 300, so the text wraps at 400 pixels; a dialog 500
    // pixels wide at this moment gives 600.
    const int wrap = (dialog ? dialog->GetSize().x : 300) + 100;
    // Adds one titled group with an explanation and a check box, and returns the check box so that
    // the caller can keep it. The controls are children of the static box, while the sizer goes
    // into the page's column.
    auto addGroup = [&](const wxString& title, const wxString& text, int id, const wxString& label) {
        auto* box = MakeBox(this, title);
        auto* explanation = new wxStaticText(box->GetStaticBox(), LabelId, text);
        explanation->Wrap(wrap);
        box->Add(explanation, 0, wxALL, 4);
        auto* check = new wxCheckBox(box->GetStaticBox(), id, label);
        box->Add(check, 0, wxALL, 4);
        page->Add(box, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
        return check;
    };
    saveSettings_ =
        addGroup(_("Session"), _("The current session is saved on exit by default and restored when start again."),
                 IdSaveSettings, _("Save current session on exit"));
    unsavedDataWarning_ =
        addGroup(_("Program warnings"), _("The program warns about unsaved data or settings on exit by default."),
                 IdUnsavedDataWarning, _("Always warn about unsaved data before exit"));
    allowExternalSync_ =
        addGroup(_("Synchronized records"),
                 _("Enable this if you like to synchronize the current record by another analyzer program"),
                 IdAllowExternalSync, _("Allow external synchronisation"));
    SetSizer(page);
    page->Fit(this);
    FillControls();
}

GeneralPage::~GeneralPage()
{
    // The check boxes still exist here, because the children are destroyed by the base class
    // destructors, which run after this body.
    StoreValues();
}

void GeneralPage::FillControls()
{
    saveSettings_->SetValue(settings_->SaveSettings());
    unsavedDataWarning_->SetValue(settings_->UnsavedDataWarning());
    allowExternalSync_->SetValue(settings_->AllowExternalSync());
}

void GeneralPage::StoreValues()
{
    settings_->SetSaveSettings(saveSettings_->GetValue());
    settings_->SetUnsavedDataWarning(unsavedDataWarning_->GetValue());
    settings_->SetAllowExternalSync(allowExternalSync_->GetValue());
}

namespace {

// One row of the tuning page. The spin control is created with initial, and the restore button
// sets restore. A row's position in the table is also its index in fields_ and its offset from
// IdTransferSize.
struct TuningField {
    const char* group; // empty: the group of the row before
    const char* label;
    int low, high, initial, restore;
};

// The page restores a latency of 16 ms, the driver's own default, where a
// fresh record holds 4 ms.
const TuningField kTuningFields[5] = {
    {wxTRANSLATE("FTDI driver settings"),
     wxTRANSLATE("FTDI_TRANSFER_BUFSIZE, USB transfer buffer\nsize in kByte, default is 48k"), 1, 64, 48, 48},
    {"", wxTRANSLATE("FTDI_LATENCY_TIMER, latency timer in ms"), 2, 255, 16, 16},
    {wxTRANSLATE("Analyzer worker thread"),
     wxTRANSLATE("USB_READ_AHEAD, maximum number of bytes\nread at once from the driver, default is 8kBytes"), 1, 64, 8,
     8},
    {wxTRANSLATE("GUI main thread"),
     wxTRANSLATE("GUI_IDLE_TIME, interval time in ms to handle\ndata provided by worker thread, default is 1ms."), 1,
     20, 1, 1},
    {"", wxTRANSLATE("GUI_DISP_REFRESH_TIME in ms, default is\nevery 100ms."), 20, 200, 100, 100},
};

} // namespace

TuningPage::TuningPage(wxWindow* book, AnalyzerSettings* settings) : wxPanel(book, wxID_ANY), settings_(settings)
{
    auto* page = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* box = nullptr;
    wxFlexGridSizer* grid = nullptr;
    for (int i = 0; i < 5; ++i) {
        const TuningField& field = kTuningFields[i];
        // A row with a group title opens a new box and grid, and a row with an empty one joins the
        // grid of the row before. The first row must therefore carry a title, or box and grid
        // would still be null below.
        if (*field.group) {
            box = MakeBox(this, wxGetTranslation(field.group));
            grid = new wxFlexGridSizer(2, wxSize(8, 6));
            box->Add(grid, 0, wxALL, 4);
            page->Add(box, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
        }
        grid->Add(MakeLabel(box->GetStaticBox(), wxGetTranslation(field.label)), 0, wxALIGN_CENTER_VERTICAL);
        // The identifiers run on from IdTransferSize, so row 4 gets 10005, which is IdRefreshTime;
        // the enum and the table must keep the same order.
        fields_[i] = new wxSpinCtrl(box->GetStaticBox(), IdTransferSize + i, wxEmptyString, wxDefaultPosition,
                                    wxDefaultSize, wxSP_ARROW_KEYS, field.low, field.high, field.initial);
        grid->Add(fields_[i], 0, wxALIGN_CENTER_VERTICAL);
    }
    auto* restore = MakeBox(this, _("Restore default settings"));
    restore->Add(new wxButton(restore->GetStaticBox(), IdRestore, _("Restore now")), 0, wxALL, 4);
    page->Add(restore, 0, wxEXPAND | wxALL, 8);
    SetSizer(page);
    page->Fit(this);

    Bind(wxEVT_BUTTON, &TuningPage::OnRestoreDefaults, this, IdRestore);
    // Replaces the table's initial values with those of the record.
    FillControls();
}

TuningPage::~TuningPage()
{
    StoreValues();
}

bool TuningPage::TransferDataToWindow()
{
    FillControls();
    return true;
}

bool TuningPage::TransferDataFromWindow()
{
    StoreValues();
    return true;
}

void TuningPage::FillControls()
{
    // The indices follow the rows of kTuningFields; a row moved there must move here and in
    // StoreValues too.
    fields_[0]->SetValue(settings_->FtdiTransferBufferSize());
    fields_[1]->SetValue(settings_->FtdiLatencyTimer());
    fields_[2]->SetValue(settings_->UsbReadAheadSize());
    fields_[3]->SetValue(settings_->GuiIdleTime());
    fields_[4]->SetValue(settings_->GuiDisplayRefreshTime());
}

void TuningPage::StoreValues()
{
    settings_->SetFtdiTransferBufferSize(fields_[0]->GetValue());
    settings_->SetFtdiLatencyTimer(fields_[1]->GetValue());
    settings_->SetUsbReadAheadSize(fields_[2]->GetValue());
    settings_->SetGuiIdleTime(fields_[3]->GetValue());
    settings_->SetGuiDisplayRefreshTime(fields_[4]->GetValue());
}

void TuningPage::OnRestoreDefaults(wxCommandEvent&)
{
    // The latency field, for example, goes to 16, but the record takes that value when StoreValues
    // runs, on Close or on destruction.
    for (int i = 0; i < 5; ++i)
        fields_[i]->SetValue(kTuningFields[i].restore);
}

} // namespace qvx::app::settings
