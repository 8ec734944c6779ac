/*
 * Builds the panel that edits the naming scheme, the eight signal names and the ten record boxes
 * of an AnalyzerSettings it is handed by pointer. FillControls copies the record into the controls
 * and StoreValues copies them back. User events bubble up to the page, where OnChange stores first
 * and notifies the main window second. The flag filling_ mutes that path while the code itself
 * writes names, and checksEnabled_ remembers the dialog's lock so that ApplySynchronousRule can
 * combine it with the transmission's own rule.
 */
#include "server/settings/pages/SignalsPage.h"

#include "libqvxcommon/gui/kvwTextEntry.h"
#include "server/settings/AnalyzerSettings.h"
#include "server/settings/SettingsPageRules.h"
#include "server/settings/gui/SettingsEvents.h"
#include "server/settings/pages/PageLayout.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace qvx::app::settings {

namespace {

constexpr int kNameWidth = 80;
// Check boxes of signals 5 and 7 (bits 4 and 6).
constexpr int kFrameSignal = 4;
constexpr int kBitsSignal = 6;

} // namespace

SignalsPage::SignalsPage(wxWindow* book, AnalyzerSettings* settings) : wxPanel(book, wxID_ANY), settings_(settings)
{
    CreateSignalsPageLayout();

    if (IsRs485Model(settings_->Model())) {
        // The labels are looked up by window id, so the layout has to exist before this runs; n =
        // 1 finds id 101 and n = 8 finds id 108.
        for (int n = 1; n <= 8; ++n)
            FindWindow(IdFirstPinLabel + n - 1)->SetLabel(wxString::Format("Sig%d", n));
        FindWindow(IdDataALabel)->SetLabel("Sig1");
        FindWindow(IdDataBLabel)->SetLabel("Sig2");
        FindWindow(IdPin5Label)->Hide();
        FindWindow(IdGround)->Hide();
        // Deleting the higher index first keeps index 1 valid. Left are Individual at 0 and the
        // wiring entry at 1, so the entries differ by model, which is why the selection
        // conversions take the model.
        naming_->Delete(2);
        naming_->Delete(1);
        naming_->Append(_("Set by bus wiring"));
    }

    // The tab order is the order of creation: the choice, then each name
    // before its own check box.
    Layout();
}

void SignalsPage::CreateSignalsPageLayout()
{
    auto* page = new wxBoxSizer(wxVERTICAL);

    auto* namingBox = MakeBox(this, _("Choose the signal naming"));
    const wxString schemes[] = {_("Individual"), _("DTE"), _("DCE")};
    naming_ = new wxChoice(namingBox->GetStaticBox(), IdNaming, wxDefaultPosition, wxDefaultSize, 3, schemes);
    namingBox->Add(naming_, 0, wxALL, 4);
    page->Add(namingBox, 0, wxEXPAND | wxALL, 8);

    auto* signalBox = MakeBox(this, _("Select and rename signals"));
    wxWindow* box = signalBox->GetStaticBox();
    auto* grid = new wxFlexGridSizer(3, wxSize(10, 4));
    auto addRow = [&](int labelId, const wxString& label, wxWindow* field, wxWindow* check) {
        grid->Add(new wxStaticText(box, labelId, label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(field, 0, wxALIGN_CENTER_VERTICAL);
        // The grid fills cell by cell over three columns, so a row without a check box needs a
        // filler, or all later rows would shift by one cell.
        if (check)
            grid->Add(check, 0, wxALIGN_CENTER_VERTICAL);
        else
            grid->AddSpacer(0);
    };
    auto makeName = [&](int n) {
        auto* entry = new kvwTextEntry(box, IdFirstName + n, wxEmptyString, wxDefaultPosition, wxSize(kNameWidth, -1));
        entry->SetPattern(NamePattern);
        names_[static_cast<std::size_t>(n)] = entry;
        auto* check = new wxCheckBox(box, IdFirstRecord + n, _("record"));
        records_[static_cast<std::size_t>(n)] = check;
        return std::pair<wxWindow*, wxWindow*>(entry, check);
    };
    // Pins 1..4, ground on pin 5, pins 6..9 of the 9-pin connector.
    for (int n = 0; n < 8; ++n) {
        // The ground row slips in before the fifth name and takes no slot in names_ or records_.
        // So n = 3 is labelled Pin4, n = 4 is Pin6 and n = 7 ends at Pin9.
        if (n == 4) {
            auto* ground = new wxTextCtrl(box, IdGround, "GND", wxDefaultPosition, wxSize(kNameWidth, -1));
            ground->Disable();
            addRow(IdPin5Label, "Pin5", ground, nullptr);
        }
        const auto [entry, check] = makeName(n);
        addRow(IdFirstPinLabel + n, wxString::Format("Pin%d", n < 4 ? n + 1 : n + 2), entry, check);
    }
    signalBox->Add(grid, 0, wxALL, 4);
    note_ = new wxStaticText(box, IdSynchronousNote, _("Note! Signals 5,7 are necessary for synchron transmissions"));
    signalBox->Add(note_, 0, wxALL, 4);
    page->Add(signalBox, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);

    auto* dataBox = MakeBox(this, _("Select recorded data"));
    wxWindow* data = dataBox->GetStaticBox();
    auto* dataGrid = new wxFlexGridSizer(3, wxSize(10, 4));
    const int dataLabels[] = {IdDataALabel, IdDataBLabel};
    const int dataTexts[] = {IdDataAText, IdDataBText};
    const wxString dataNames[] = {_("Data A"), _("Data B")};
    const wxString pins[] = {"Pin2", "Pin3"};
    for (int n = 0; n < 2; ++n) {
        dataGrid->Add(new wxStaticText(data, dataLabels[n], pins[n]), 0, wxALIGN_CENTER_VERTICAL);
        auto* text = new wxTextCtrl(data, dataTexts[n], dataNames[n], wxDefaultPosition, wxSize(kNameWidth, -1));
        text->Disable();
        dataGrid->Add(text, 0, wxALIGN_CENTER_VERTICAL);
        auto* check = new wxCheckBox(data, IdFirstRecord + 8 + n, _("record"));
        records_[static_cast<std::size_t>(8 + n)] = check;
        dataGrid->Add(check, 0, wxALIGN_CENTER_VERTICAL);
    }
    dataBox->Add(dataGrid, 0, wxALL, 4);
    page->Add(dataBox, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);

    SetSizer(page);
    page->Fit(this);
}

bool SignalsPage::TransferDataToWindow()
{
    FillControls();
    // Bound once, after the first fill: a second transfer never doubles a notification.
    if (!handlersBound_) {
        Bind(wxEVT_CHECKBOX, &SignalsPage::OnChange, this);
        Bind(wxEVT_TEXT, &SignalsPage::OnChange, this);
        Bind(wxEVT_CHOICE, &SignalsPage::OnNamingChoice, this);
        handlersBound_ = true;
    }
    return true;
}

bool SignalsPage::TransferDataFromWindow()
{
    StoreValues();
    return true;
}

void SignalsPage::FillControls()
{
    const int model = settings_->Model();
    naming_->SetSelection(NamingSchemeSelection(model, settings_->NamingScheme()));
    ShowNames(settings_->NamingScheme());
    const int enabled = settings_->SignalsEnabled();
    for (std::size_t n = 0; n < records_.size(); ++n)
        records_[n]->SetValue((enabled >> n) & 1);
    // Has to follow the loop, which would otherwise overwrite the forced ticks on boxes 4 and 6.
    ApplySynchronousRule();
}

void SignalsPage::ShowNames(int scheme)
{
    const auto names = SchemeNames(*settings_, scheme);
    // SetValue on a text control raises wxEVT_TEXT; without the flag the first name shown would
    // trigger StoreValues while the other fields still hold old names.
    filling_ = true;
    for (std::size_t n = 0; n < names_.size(); ++n) {
        names_[n]->SetValue(wxString::FromUTF8(names[n]));
        names_[n]->Enable(scheme == 0);
    }
    filling_ = false;
}

void SignalsPage::StoreValues()
{
    if (const auto scheme =
            NamingSchemeForSelection(settings_->Model(), naming_->GetSelection(), settings_->NamingScheme()))
        settings_->SetNamingScheme(*scheme);
    // Reads the scheme just set above. Names of other schemes are only on display and must not
    // overwrite the individual ones.
    if (settings_->NamingScheme() == 0) {
        std::vector<std::string> names;
        for (auto* entry : names_)
            names.push_back(entry->GetValue().ToStdString(wxConvUTF8));
        settings_->SetSignalNames(names);
    }
    // The mask is rebuilt from zero, and a disabled box counts by its tick like an enabled one, so
    // a locked or forced signal stays in. Boxes 0, 4 and 9 give 1 + 16 + 512 = 529.
    int enabled = 0;
    for (std::size_t n = 0; n < records_.size(); ++n)
        if (records_[n]->GetValue())
            enabled |= 1 << n;
    settings_->SetSignalsEnabled(enabled);
}

void SignalsPage::ApplySynchronousRule()
{
    const bool fixed = SynchronousSignalsFixed(settings_->Transmission());
    for (int signal : {kFrameSignal, kBitsSignal}) {
        wxCheckBox* check = records_[static_cast<std::size_t>(signal)];
        if (fixed)
            check->SetValue(true);
        // Under UART the two boxes follow the page's own enabling.
        check->Enable(!fixed && checksEnabled_);
    }
    note_->Show(fixed);
}

bool SignalsPage::Show(bool show)
{
    if (show)
        FillControls();
    ApplySynchronousRule();
    Layout();
    return wxPanel::Show(show);
}

bool SignalsPage::Enable(bool enable)
{
    // wxPanel::Enable is not called, so the panel itself stays enabled and the name fields keep
    // working; the result is true even when nothing changed.
    checksEnabled_ = enable;
    for (wxWindow* child : GetChildren())
        EnableChecks(child, enable);
    // Signals 5 and 7 stay fixed under the synchronous transmissions.
    ApplySynchronousRule();
    return true;
}

void SignalsPage::EnableChecks(wxWindow* window, bool enable)
{
    if (dynamic_cast<wxCheckBox*>(window) || dynamic_cast<wxRadioButton*>(window))
        window->Enable(enable);
    // The check boxes are children of the static boxes, not of the page, hence the recursion.
    for (wxWindow* child : window->GetChildren())
        EnableChecks(child, enable);
}

void SignalsPage::OnChange(wxCommandEvent& event)
{
    event.Skip();
    if (filling_)
        return;
    // Stored before the notification, so that a receiver reading the record finds the new values.
    StoreValues();
    NotifyMainWindow(SettingsNotifySignals);
}

void SignalsPage::OnNamingChoice(wxCommandEvent& event)
{
    const int selection = naming_->GetSelection();
    if (const auto scheme = NamingSchemeForSelection(settings_->Model(), selection, settings_->NamingScheme()))
        settings_->SetNamingScheme(*scheme);
    // The fields must show the new scheme's names before OnChange stores. Going from DTE to
    // Individual, StoreValues would otherwise save the DTE names still on display as the
    // individual ones.
    ShowNames(settings_->NamingScheme());
    OnChange(event);
}

} // namespace qvx::app::settings
