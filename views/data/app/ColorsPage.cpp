/*
 * Shows the dump's colour rules as rows of controls and writes each edit into the shared
 * DumpSettings. SetRule and GetRule turn one ColourRule into control values and back, and the
 * page's TransferToWindow and TransferFromWindow run them over all rows. The handlers that catch
 * edits are bound only in TransferDataToWindow, so that call must come before an edit can be
 * stored and announced at once. The page holds a bare pointer to the settings, uses it up to its
 * destructor and never frees it.
 */
#include "views/data/app/ColorsPage.h"

#include "viewer/frame/gui/SettingsPage.h"
#include "views/data/app/DumpSettings.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace qvx::app::dataview {

namespace {

// Shared by the header and the rule rows: a column needs the same width in both, or the titles no
// longer stand above their controls.
constexpr int kColumnWidth = 80;

const wxColour kRowDefaults[kColourRuleCount] = {
    wxColour(255, 142, 142),
    wxColour(255, 253, 142),
    wxColour(176, 232, 251),
    wxColour(176, 251, 184),
};

// One row of five columns with a horizontal gap of 4. A sixth control in a row would need a larger
// column count here.
wxFlexGridSizer* RowGrid()
{
    auto* grid = new wxFlexGridSizer(1, 5, 0, 4);
    return grid;
}

} // namespace

wxColour ToColour(const Rgb& rgb)
{
    return wxColour(rgb.red, rgb.green, rgb.blue);
}

// Alpha is dropped, since Rgb holds just the three colour parts.
Rgb ToRgb(const wxColour& colour)
{
    return Rgb{colour.Red(), colour.Green(), colour.Blue()};
}

wxColourRuleCtrl::wxColourRuleCtrl(wxWindow* parent, wxWindowID id, const wxString& label,
                                   const wxColour& defaultColour)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, 0, "panel")
{
    auto* grid = RowGrid();
    enable_ = new wxCheckBox(this, wxID_ANY, label, wxDefaultPosition, wxSize(kColumnWidth, -1));
    wxString sources[] = {"A", "B", "A+B"};
    source_ = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(kColumnWidth, -1), 3, sources);
    source_->SetSelection(0);
    from_ = new wxSpinCtrl(this, wxID_ANY, "0", wxDefaultPosition, wxSize(kColumnWidth + 40, -1), wxSP_ARROW_KEYS, 0,
                           ColourRule::kMaxValue, 0);
    to_ = new wxSpinCtrl(this, wxID_ANY, "0", wxDefaultPosition, wxSize(kColumnWidth + 40, -1), wxSP_ARROW_KEYS, 0,
                         ColourRule::kMaxValue, 0);
    picker_ = new wxColourPickerCtrl(this, wxID_ANY, defaultColour, wxDefaultPosition, wxSize(kColumnWidth, -1));
    for (wxWindow* control :
         {static_cast<wxWindow*>(enable_), static_cast<wxWindow*>(source_), static_cast<wxWindow*>(from_),
          static_cast<wxWindow*>(to_), static_cast<wxWindow*>(picker_)})
        grid->Add(control, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    SetSizerAndFit(grid);
    Bind(wxEVT_SIZE, &wxColourRuleCtrl::OnSize, this);
}

ColourRule wxColourRuleCtrl::GetRule() const
{
    ColourRule rule;
    rule.enabled = enable_->GetValue();
    // A choice without a selection returns -1 (wxNOT_FOUND); it is stored as source 0, the "A"
    // entry.
    rule.source = std::max(0, source_->GetSelection());
    rule.from = from_->GetValue();
    rule.to = to_->GetValue();
    rule.colour = ToRgb(picker_->GetColour());
    return rule;
}

void wxColourRuleCtrl::SetRule(const ColourRule& rule)
{
    enable_->SetValue(rule.enabled);
    // The rule's values were checked when they were read; a choice or a spin
    // control asserts on anything outside its range, so check them again.
    source_->SetSelection(rule.source >= 0 && rule.source <= 2 ? rule.source : 0);
    // Clamping turns -3 into 0, for example, and anything above kMaxValue into kMaxValue.
    from_->SetValue(std::clamp(rule.from, 0, ColourRule::kMaxValue));
    to_->SetValue(std::clamp(rule.to, 0, ColourRule::kMaxValue));
    // Black counts as "no colour chosen". A new first row then still shows 255, 142, 142, and the
    // next GetRule returns that colour, so it replaces the black in the settings.
    if (!(rule.colour == Rgb{0, 0, 0}))
        picker_->SetColour(ToColour(rule.colour));
}

void wxColourRuleCtrl::OnSize(wxSizeEvent& event)
{
    if (GetSizer() != nullptr)
        Layout();
    event.Skip();
}

wxColourRuleCtrlHeader::wxColourRuleCtrlHeader(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, 0, "panel")
{
    auto* grid = RowGrid();
    const wxString titles[] = {_("Active"), _("Source"), _("From"), _("To"), _("Colour")};
    // Must follow the order and widths of the controls in wxColourRuleCtrl: 80, 80, 120, 120, 80.
    const int widths[] = {kColumnWidth, kColumnWidth, kColumnWidth + 40, kColumnWidth + 40, kColumnWidth};
    for (int i = 0; i < 5; ++i)
        grid->Add(new wxStaticText(this, wxID_ANY, titles[i], wxDefaultPosition, wxSize(widths[i], -1)), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, 2);
    SetSizerAndFit(grid);
    Bind(wxEVT_SIZE, &wxColourRuleCtrlHeader::OnSize, this);
}

void wxColourRuleCtrlHeader::OnSize(wxSizeEvent& event)
{
    if (GetSizer() != nullptr)
        Layout();
    event.Skip();
}

ColorsPage::ColorsPage(wxWindow* parent, DumpSettings* settings)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel"), settings_(settings)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_ANY, _("Display bytes in different colours.")), 0, wxALL, 5);
    column->Add(new wxColourRuleCtrlHeader(this, wxID_ANY), 0, wxLEFT | wxRIGHT, 5);
    for (int i = 0; i < kColourRuleCount; ++i) {
        // The index ties together the row, its default colour and its rule in the settings; i = 0
        // gives the id 5999 and the label "Rule 1".
        rows_[i] = new wxColourRuleCtrl(this, kFirstRuleId + i, wxString::Format(_("Rule %d"), i + 1), kRowDefaults[i]);
        column->Add(rows_[i], 0, wxLEFT | wxRIGHT, 5);
    }
    SetSizer(column);
    // Fills the rows even if TransferDataToWindow is never called; otherwise the destructor would
    // write empty rows over the stored rules.
    TransferToWindow();
}

// The rows still exist here, because wxWidgets deletes child windows later, in the base class
// destructor. The settings must outlive the page.
ColorsPage::~ColorsPage()
{
    TransferFromWindow();
}

void ColorsPage::TransferToWindow()
{
    for (int i = 0; i < kColourRuleCount; ++i)
        rows_[i]->SetRule(settings_->GetColourRule(i));
}

void ColorsPage::TransferFromWindow()
{
    for (int i = 0; i < kColourRuleCount; ++i)
        settings_->SetColourRule(i, rows_[i]->GetRule());
}

bool ColorsPage::TransferDataToWindow()
{
    TransferToWindow();
    // Unbinding first keeps one binding for each event when this runs again; a second binding
    // would announce each edit twice.
    Unbind(wxEVT_CHECKBOX, &ColorsPage::OnModified, this);
    Unbind(wxEVT_CHOICE, &ColorsPage::OnModified, this);
    Unbind(wxEVT_SPINCTRL, &ColorsPage::OnSpin, this);
    Unbind(wxEVT_COLOURPICKER_CHANGED, &ColorsPage::OnColour, this);
    Bind(wxEVT_CHECKBOX, &ColorsPage::OnModified, this);
    Bind(wxEVT_CHOICE, &ColorsPage::OnModified, this);
    Bind(wxEVT_SPINCTRL, &ColorsPage::OnSpin, this);
    Bind(wxEVT_COLOURPICKER_CHANGED, &ColorsPage::OnColour, this);
    return true;
}

bool ColorsPage::TransferDataFromWindow()
{
    TransferFromWindow();
    return true;
}

// Command events of the controls travel up through their row to the page. All rules are stored
// before the announcement, so a listener already reads the new values.
void ColorsPage::OnModified(wxCommandEvent&)
{
    TransferFromWindow();
    wxCommandEvent modified(wxEVT_SETTINGS_MODIFIED, GetId());
    modified.SetEventObject(this);
    // The client data is the page's own settings pointer; a receiver may read through it but must
    // not delete it.
    modified.SetClientData(settings_);
    GetParent()->GetEventHandler()->ProcessEvent(modified);
}

// Picker and spin events are command events too, so both handlers can pass theirs on to
// OnModified.
void ColorsPage::OnColour(wxColourPickerEvent& event)
{
    OnModified(event);
}

void ColorsPage::OnSpin(wxSpinEvent& event)
{
    OnModified(event);
}

} // namespace qvx::app::dataview
