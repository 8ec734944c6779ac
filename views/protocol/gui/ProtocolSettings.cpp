#include "views/protocol/gui/ProtocolSettings.h"

#include "viewer/frame/gui/QvxFrame.h"
#include "viewer/frame/gui/SettingsPage.h"
#include "views/protocol/core/TelegramExport.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include <algorithm>

namespace qvx::protocol {

namespace {

struct PrefixBox {
    int id;
    int bit;
    const char* label;
};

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
    changed.SetClientData(settings);
    changed.SetEventObject(page);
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
    LoadSettings();
}

PrefixPage::~PrefixPage()
{
    SaveSettings();
}

wxCheckBox* PrefixPage::Box(int id) const
{
    return dynamic_cast<wxCheckBox*>(FindWindow(id));
}

void PrefixPage::LoadSettings()
{
    for (const PrefixBox& box : kPrefixBoxes)
        Box(box.id)->SetValue((settings_->prefix & box.bit) != 0);
}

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
    picker_ = new wxColourPickerCtrl(this, kBackgroundId, *wxBLACK, wxDefaultPosition, wxDefaultSize,
                                     wxCLRP_DEFAULT_STYLE, wxDefaultValidator, "colourpicker");
    grid->Add(picker_, 1, wxEXPAND | wxALL, 5);
    column->Add(grid, 0, wxEXPAND | wxALL, 5);
    SetSizer(column);
    picker_->SetColour(settings_->background);
    Bind(wxEVT_COLOURPICKER_CHANGED, &ColoursPage::OnColour, this, kBackgroundId);
}

bool ColoursPage::TransferDataToWindow()
{
    picker_->SetColour(settings_->background);
    return true;
}

void ColoursPage::OnColour(wxColourPickerEvent& event)
{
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
    legacy_->SetValue(true);
    grid->Add(legacy_, 0, wxEXPAND | wxALL, 5);
    column->Add(grid, 0, wxEXPAND | wxALL, 5);
    SetSizer(column);
    LoadSettings();
}

LuavmPage::~LuavmPage()
{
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

int& SettingsDialog::RememberedPage()
{
    static int page = 0;
    return page;
}

SettingsDialog::SettingsDialog(wxWindow* parent, wxWindowID id, ProtocolViewSettings* settings)
    : wxDialog(parent, id, _("Settings"), wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX,
               "dialog")
{
    // The pages' changes travel on to the frame while the dialog is open.
    SetExtraStyle(GetExtraStyle() & ~wxWS_EX_BLOCK_EVENTS);
    wxAcceleratorEntry help(wxACCEL_NORMAL, WXK_F1, kHelpId);
    SetAcceleratorTable(wxAcceleratorTable(1, &help));

    book_ = new wxToolbook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBK_TOP);
    auto* images = new wxImageList(24, 24);
    for (int kind = 0; kind < 4; ++kind)
        images->Add(qvx::app::SettingsPageBitmap(kind));
    book_->AssignImageList(images);
    qvx::app::FontPageExtras extras;
    extras.fontLabel = _("Telegram font");
    extras.flag = &settings->boldCaptions;
    extras.flagLabel = _("Bold telegram field title");
    book_->AddPage(new PrefixPage(book_, settings), _("Prefix"), false, 0);
    book_->AddPage(new qvx::app::FontPage(book_, &settings->fonts, extras), _("Font"), false, 1);
    book_->AddPage(new ColoursPage(book_, settings), _("Colours"), false, 2);
    book_->AddPage(new LuavmPage(book_, settings), _("Lua"), false, 3);

    // Wide enough for every page's tool, not only for the widest page.
    book_->GetToolBar()->Realize();
    book_->SetMinSize(wxSize(book_->GetToolBar()->GetBestSize().x + 16, -1));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(book_, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kHelpId, _("&Help")));
    buttons->AddStretchSpacer();
    auto* close = new wxButton(this, wxID_OK, _("&Close"));
    close->SetDefault();
    buttons->Add(close);
    column->Add(buttons, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(column);
    SetMinSize(GetSize());
    Bind(wxEVT_BUTTON, &SettingsDialog::OnHelp, this, kHelpId);
    Bind(wxEVT_MENU, &SettingsDialog::OnHelp, this, kHelpId);
    // Without a cancel button the toolkit would take the close box for "&Close"; it
    // only ends the dialog, the record holds what the pages stored.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndDialog(wxID_CANCEL); });
}

bool SettingsDialog::TransferDataToWindow()
{
    for (std::size_t i = 0; i < book_->GetPageCount(); ++i)
        book_->GetPage(i)->TransferDataToWindow();
    const int page = RememberedPage();
    if (page >= 0 && static_cast<std::size_t>(page) < book_->GetPageCount())
        book_->SetSelection(static_cast<std::size_t>(page));
    return true;
}

bool SettingsDialog::TransferDataFromWindow()
{
    for (std::size_t i = 0; i < book_->GetPageCount(); ++i)
        book_->GetPage(i)->TransferDataFromWindow();
    RememberedPage() = std::max(0, book_->GetSelection());
    return true;
}

void SettingsDialog::OnHelp(wxCommandEvent&)
{
    const int selected = book_->GetSelection();
    if (selected < 0 || GetParent() == nullptr)
        return;
    const wxString title = book_->GetPageText(static_cast<std::size_t>(selected));
    wxString destination;
    if (title == _("Prefix"))
        destination = "\"Protocol View - Prefix Settings\"";
    else if (title == _("Font"))
        destination = "\"Protocol View - Font Settings\"";
    else if (title == _("Colours"))
        destination = "\"Protocol View - Colour Settings\"";
    else if (title == _("Lua"))
        destination = "\"Protocol View - Lua Settings\"";
    if (destination.empty())
        return;
    wxCommandEvent help(wxEVT_MENU, qvx::app::QvxFrame::kHelpCommand);
    help.SetString(destination);
    help.SetEventObject(this);
    GetParent()->GetEventHandler()->ProcessEvent(help);
}

} // namespace qvx::protocol
