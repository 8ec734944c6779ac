/*
 * Builds the pages of the settings dialog and moves values between their controls and one
 * ProtocolViewSettings record. The pages hold only a pointer to that record. A page fills its
 * controls from it; when the user changes something, the new value goes into the record first and
 * is announced to the page's parent afterwards, so a handler already reads the new state. The
 * record must outlive the dialog, because the prefix and Lua pages write to it once more in their
 * destructors.
 */
#include "views/protocol/gui/ProtocolSettings.h"

#include "viewer/frame/gui/SettingsPage.h"
#include "views/protocol/core/TelegramExport.h"

#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

namespace qvx::protocol {

namespace {

struct PrefixBox {
    int id;
    int bit;
    const char* label;
};

// One row ties a check box to its bit in the prefix mask; building, loading and saving all walk
// this table. wxTRANSLATE only marks a label for the catalogue. The translation happens when the
// box is created, since the language may not be set yet when this table is initialised.
const PrefixBox kPrefixBoxes[] = {
    {PrefixPage::kNumberId, kPrefixNumber, wxTRANSLATE("Telegram number")},
    {PrefixPage::kTimeId, kPrefixTime, wxTRANSLATE("Telegram time (relative to record start)")},
    {PrefixPage::kDateTimeId, kPrefixDateTime, wxTRANSLATE("Telegram Date and Time")},
    {PrefixPage::kLengthId, kPrefixLength, wxTRANSLATE("Telegram duration")},
    {PrefixPage::kDistanceId, kPrefixDistance, wxTRANSLATE("Time distance to last telegram")},
};

// The pages' own change: the record is up to date, the frame applies it.
void Announce(wxWindow* page, ProtocolViewSettings* settings)
{
    wxCommandEvent changed(qvx::app::wxEVT_SETTINGS_MODIFIED, page->GetId());
    // The event carries the address of the record, not a copy, and passes no ownership.
    changed.SetClientData(settings);
    changed.SetEventObject(page);
    // ProcessEvent runs the handlers before it returns. It starts at the parent, so handlers bound
    // on the page itself do not see the event.
    if (wxWindow* parent = page->GetParent())
        parent->GetEventHandler()->ProcessEvent(changed);
}

wxStaticText* Heading(wxWindow* page, const wxString& text)
{
    return new wxStaticText(page, 10000, text, wxDefaultPosition, wxDefaultSize, 0, "staticText");
}

wxStaticLine* Rule(wxWindow* page, int id)
{
    return new wxStaticLine(page, id, wxDefaultPosition, wxSize(20, -1), wxLI_HORIZONTAL, "staticLine");
}

constexpr long kPageStyle = wxTAB_TRAVERSAL | wxNO_BORDER;

} // namespace

PrefixPage::PrefixPage(wxWindow* parent, ProtocolViewSettings* settings)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kPageStyle, "panel"), settings_(settings)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(Heading(this, _("Displayed information for each telegram")), 0, wxALL, 10);
    for (const PrefixBox& box : kPrefixBoxes)
        column->Add(new wxCheckBox(this, box.id, wxGetTranslation(box.label), wxDefaultPosition, wxDefaultSize, 0,
                                   wxDefaultValidator, "check"),
                    0, wxEXPAND | wxALL, 5);
    column->Add(Rule(this, 10006), 0, wxEXPAND | wxALL, 5);
    SetSizer(column);
    // Loading looks the boxes up by id, so it has to come after their creation.
    LoadSettings();
}

PrefixPage::~PrefixPage()
{
    // The panel's base destructor deletes the child windows later, so the boxes can still be read
    // here.
    SaveSettings();
}

// The search covers this page's own descendants, so ids that recur on another page do not clash.
// The result is null if the id is missing or is not a check box; loading and saving use it
// unchecked, so each id in the table needs its box.
wxCheckBox* PrefixPage::Box(int id) const
{
    return dynamic_cast<wxCheckBox*>(FindWindow(id));
}

void PrefixPage::LoadSettings()
{
    for (const PrefixBox& box : kPrefixBoxes)
        Box(box.id)->SetValue((settings_->prefix & box.bit) != 0);
}

// Builds the mask from zero, so a bit without a row in the table does not survive a save. With
// just the number and duration boxes ticked, the result is kPrefixNumber | kPrefixLength.
void PrefixPage::SaveSettings()
{
    int prefix = 0;
    for (const PrefixBox& box : kPrefixBoxes)
        if (Box(box.id)->GetValue())
            prefix |= box.bit;
    settings_->prefix = prefix;
}

bool PrefixPage::TransferDataToWindow()
{
    LoadSettings();
    // This method can run more than once for a page. Without the Unbind each run would add another
    // handler, and after two runs one click would save and announce twice. On the first run there
    // is nothing to remove and Unbind just returns false.
    Unbind(wxEVT_CHECKBOX, &PrefixPage::OnCheck, this);
    Bind(wxEVT_CHECKBOX, &PrefixPage::OnCheck, this);
    return true;
}

bool PrefixPage::TransferDataFromWindow()
{
    SaveSettings();
    return true;
}

void PrefixPage::OnCheck(wxCommandEvent&)
{
    SaveSettings();
    Announce(this, settings_);
}

ColoursPage::ColoursPage(wxWindow* parent, ProtocolViewSettings* settings)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kPageStyle, "panel"), settings_(settings)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(Heading(this, _("Telegram independent colour definitions")), 0, wxALL, 10);
    column->Add(Rule(this, 10001), 0, wxEXPAND | wxALL, 5);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    grid->Add(Heading(this, _("Background colour")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Black is only a starting value; the record's colour replaces it below.
    picker_ = new wxColourPickerCtrl(this, kBackgroundId, *wxBLACK, wxDefaultPosition, wxDefaultSize,
                                     wxCLRP_DEFAULT_STYLE, wxDefaultValidator, "colourpicker");
    grid->Add(picker_, 1, wxEXPAND | wxALL, 5);
    column->Add(grid, 0, wxEXPAND | wxALL, 5);
    SetSizer(column);
    picker_->SetColour(settings_->background);
    Bind(wxEVT_COLOURPICKER_CHANGED, &ColoursPage::OnColour, this, kBackgroundId);
}

// SetColour sends no change event, so loading the colour is not announced as a change by the user.
bool ColoursPage::TransferDataToWindow()
{
    picker_->SetColour(settings_->background);
    return true;
}

void ColoursPage::OnColour(wxColourPickerEvent& event)
{
    // The colour is stored right here, which is why this page needs no saving in a destructor or
    // in TransferDataFromWindow.
    settings_->background = event.GetColour();
    Announce(this, settings_);
}

LuavmPage::LuavmPage(wxWindow* parent, ProtocolViewSettings* settings)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kPageStyle, "panel"), settings_(settings)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(Heading(this, _("Controls the operation of the Lua interpreter")), 0, wxALL, 10);
    column->Add(Rule(this, 10001), 0, wxEXPAND | wxALL, 5);
    auto* grid = new wxFlexGridSizer(1, 0, 0);
    grid->AddGrowableCol(0);
    legacy_ = new wxCheckBox(this, kLegacyId, _("Legacy (accept obsolete functions)"), wxDefaultPosition, wxDefaultSize,
                             0, wxDefaultValidator, "check");
    // LoadSettings replaces this tick with the record's value before the constructor ends.
    legacy_->SetValue(true);
    grid->Add(legacy_, 0, wxEXPAND | wxALL, 5);
    column->Add(grid, 0, wxEXPAND | wxALL, 5);
    SetSizer(column);
    LoadSettings();
}

LuavmPage::~LuavmPage()
{
    // Runs before the base class deletes the check box, so its value is still available.
    SaveSettings();
}

void LuavmPage::LoadSettings()
{
    legacy_->SetValue(settings_->legacy);
}

void LuavmPage::SaveSettings()
{
    settings_->legacy = legacy_->GetValue();
}

bool LuavmPage::TransferDataToWindow()
{
    LoadSettings();
    // Removing the handler first keeps it bound once, as on the prefix page.
    Unbind(wxEVT_CHECKBOX, &LuavmPage::OnCheck, this);
    Bind(wxEVT_CHECKBOX, &LuavmPage::OnCheck, this);
    return true;
}

bool LuavmPage::TransferDataFromWindow()
{
    SaveSettings();
    return true;
}

void LuavmPage::OnCheck(wxCommandEvent&)
{
    SaveSettings();
    Announce(this, settings_);
}

qvx::app::settings::RememberedPage& SettingsDialog::Remembered()
{
    // One object serves the whole process, so the page remembered by one dialog is there for the
    // next.
    static qvx::app::settings::RememberedPage page;
    return page;
}

SettingsDialog::SettingsDialog(wxWindow* parent, wxWindowID id, ProtocolViewSettings* settings)
    : SettingsBookDialog(parent, id, Remembered())
{
    // The images are added in the order 0 to 3, and the AddPage calls below refer to them by these
    // numbers. AssignImageList hands the list to the book, which deletes it.
    auto* images = new wxImageList(24, 24);
    for (int kind = 0; kind < 4; ++kind)
        images->Add(qvx::app::SettingsPageBitmap(kind));
    Book()->AssignImageList(images);
    qvx::app::FontPageExtras extras;
    extras.fontLabel = _("Telegram font");
    // The font page receives addresses inside the record, here and with the fonts below, rather
    // than the record itself.
    extras.flag = &settings->boldCaptions;
    extras.flagLabel = _("Bold telegram field title");
    AddPage(new PrefixPage(Book(), settings), _("Prefix"), 0, "\"Protocol View - Prefix Settings\"");
    AddPage(new qvx::app::FontPage(Book(), &settings->fonts, extras), _("Font"), 1,
            "\"Protocol View - Font Settings\"");
    AddPage(new ColoursPage(Book(), settings), _("Colours"), 2, "\"Protocol View - Colour Settings\"");
    AddPage(new LuavmPage(Book(), settings), _("Lua"), 3, "\"Protocol View - Lua Settings\"");
    FinishLayout();
}

} // namespace qvx::protocol
