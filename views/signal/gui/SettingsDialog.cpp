/*
 * Builds the two settings pages and the book dialog that holds them. Each page keeps a pointer to
 * the same DisplaySettings, loads its controls from it, and stores a change there before
 * SendModify announces it, so a receiver reads the new values. Handlers are bound on the page
 * rather than on single controls, so they tell the controls apart by id. A page stores its values
 * once more when it is destroyed, so the settings must outlive the dialog.
 */
#include "views/signal/gui/SettingsDialog.h"

#include "views/signal/core/SignalRows.h"
#include "views/signal/gui/RowColour.h"
#include "views/signal/gui/SignalEvents.h"
#include "libqvxcommon/gui/SignalPageBitmap.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/imaglist.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>

namespace qvx::app::signal {

namespace {

// Shared by the plain labels, which are not looked up by id.
constexpr int kStaticTextId = 10000;

Rgb ToRgb(const wxColour& c)
{
    return Rgb{c.Red(), c.Green(), c.Blue()};
}

} // namespace

// --- Effects -------------------------------------------------------------

EffectsPage::EffectsPage(wxWindow* parent, DisplaySettings* settings)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      settings_(settings)
{
    // The sliders must exist before the values are loaded into them.
    CreateControls();
    TransferToWindow(settings_);
}

// The sliders can still be read here, because child windows are destroyed later, by the base class
// destructor.
EffectsPage::~EffectsPage()
{
    // A close by the close box stores the values too.
    TransferFromWindow(settings_);
}

void EffectsPage::CreateControls()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    const wxString titles[] = {_("Selection Transparency"), _("Regions Transparency"), _("Data Overlay Transparency")};
    // One group per transparency. The index ties title, slider and id together: 0, 1 and 2 give
    // ids 10001, 10002 and 10003, in the order that Slider and the transfer methods rely on.
    for (int i = 0; i < 3; ++i) {
        auto* group = new wxStaticBoxSizer(wxVERTICAL, this, titles[i]);
        auto* grid = new wxFlexGridSizer(3);
        // The middle column, with the slider, takes the spare width; the labels keep theirs.
        grid->AddGrowableCol(1);
        grid->Add(new wxStaticText(group->GetStaticBox(), kStaticTextId, _("high")), 0, wxALIGN_CENTRE | wxALL, 5);
        sliders_[i] = new wxSlider(group->GetStaticBox(), kSelectionId + i, 0, 0, 100, wxDefaultPosition,
                                   wxSize(100, -1), wxSL_HORIZONTAL);
        grid->Add(sliders_[i], 0, wxEXPAND | wxALL, 5);
        grid->Add(new wxStaticText(group->GetStaticBox(), kStaticTextId, _("low")), 0, wxALIGN_CENTRE | wxALL, 5);
        group->Add(grid, 0, wxEXPAND | wxALL, 5);
        column->Add(group, 0, wxEXPAND | wxALL, 5);
    }
    column->Add(new wxButton(this, kDefaultsId, _("Set default values")), 0, wxALIGN_CENTRE | wxALL, 5);
    SetSizer(column);
}

// Maps an id to its slider: 10002 gives sliders_[1], while 10004, the defaults button, gives null.
wxSlider* EffectsPage::Slider(int id) const
{
    return id >= kSelectionId && id <= kDataFramesId ? sliders_[id - kSelectionId] : nullptr;
}

// The settings hold opacities while the sliders have their own scale of 0 to 100, so values pass
// through SliderFromOpacity here and through OpacityFromSlider on the way back.
void EffectsPage::TransferToWindow(DisplaySettings* settings)
{
    sliders_[0]->SetValue(SliderFromOpacity(settings->GetSelectionOpacity()));
    sliders_[1]->SetValue(SliderFromOpacity(settings->GetRegionOpacity()));
    sliders_[2]->SetValue(SliderFromOpacity(settings->GetDataFrameOpacity()));
}

void EffectsPage::TransferFromWindow(DisplaySettings* settings)
{
    settings->SetSelectionOpacity(OpacityFromSlider(sliders_[0]->GetValue()));
    settings->SetRegionOpacity(OpacityFromSlider(sliders_[1]->GetValue()));
    settings->SetDataFrameOpacity(OpacityFromSlider(sliders_[2]->GetValue()));
}

void EffectsPage::NotifyFrame()
{
    TransferFromWindow(settings_);
    SendModify(this, false);
}

bool EffectsPage::TransferDataToWindow()
{
    TransferToWindow(settings_);
    // This method can run more than once for a page; the flag keeps it to one binding per event.
    if (!connected_) {
        connected_ = true;
        Bind(wxEVT_BUTTON, &EffectsPage::OnDefaults, this);
        // Tracking too, so the picture follows the thumb while it is dragged.
        Bind(wxEVT_SCROLL_THUMBTRACK, &EffectsPage::OnSlider, this);
        // Reports the end of a movement, which also covers changes made without dragging, such as
        // by keyboard.
        Bind(wxEVT_SCROLL_CHANGED, &EffectsPage::OnSlider, this);
    }
    return true;
}

bool EffectsPage::TransferDataFromWindow()
{
    TransferFromWindow(settings_);
    return true;
}

void EffectsPage::OnSlider(wxScrollEvent&)
{
    NotifyFrame();
}

void EffectsPage::OnDefaults(wxCommandEvent& event)
{
    // The handler is bound for every button on the page, so other clicks are passed on.
    if (event.GetId() != kDefaultsId)
        return event.Skip();
    // Setting a slider from code sends no scroll event, so the three changes are announced once,
    // by the NotifyFrame below.
    for (wxSlider* slider : sliders_)
        slider->SetValue(50);
    NotifyFrame();
}

// --- Signals -------------------------------------------------------------

SignalsPage::SignalsPage(wxWindow* parent, DisplaySettings* settings)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      settings_(settings)
{
    // The order matters: the check boxes are created with placeholder names, which SetLabels then
    // replaces.
    CreateControls();
    SetLabels(settings_);
    TransferToWindow(settings_);
}

SignalsPage::~SignalsPage()
{
    TransferFromWindow(settings_);
}

void SignalsPage::CreateControls()
{
    auto* column = new wxBoxSizer(wxVERTICAL);

    auto* visible = new wxStaticBoxSizer(wxVERTICAL, this, _("Visible Signals"));
    auto* boxes = new wxGridSizer(4);
    // visible_ has eight entries, so kRowCount must not exceed 8. Row 2 gets id 6002 and, until
    // SetLabels runs, the text "Channel3".
    for (int i = 0; i < kRowCount; ++i) {
        visible_[i] =
            new wxCheckBox(visible->GetStaticBox(), kFirstVisibleId + i, wxString::Format("Channel%d", i + 1));
        boxes->Add(visible_[i], 0, wxEXPAND | wxALIGN_CENTRE_VERTICAL | wxALL, 5);
    }
    visible->Add(boxes, 0, wxALL, 5);
    column->Add(visible, 0, wxALIGN_CENTRE | wxALL, 5);

    auto* colours = new wxStaticBoxSizer(wxVERTICAL, this, _("Colour Settings"));
    auto* colourGrid = new wxGridSizer(2);
    wxWindow* box = colours->GetStaticBox();
    colourGrid->Add(new wxStaticText(box, kStaticTextId, _("Background Colour")), 0, wxALIGN_CENTRE_VERTICAL | wxALL,
                    5);
    paper_ = new wxColourPickerCtrl(box, kPaperId, *wxBLACK);
    colourGrid->Add(paper_, 0, wxALL, 5);
    grid_ = new wxCheckBox(box, kGridId, _("Grid and Colour"));
    colourGrid->Add(grid_, 0, wxALIGN_CENTRE_VERTICAL | wxALL, 5);
    gridColour_ = new wxColourPickerCtrl(box, kGridColourId, *wxBLACK);
    colourGrid->Add(gridColour_, 0, wxALL, 5);
    colours->Add(colourGrid, 0, wxEXPAND | wxALL, 5);
    column->Add(colours, 0, wxEXPAND | wxALL, 5);

    auto* themes = new wxStaticBoxSizer(wxVERTICAL, this, _("Colour Themes"));
    auto* themeGrid = new wxGridSizer(2);
    box = themes->GetStaticBox();
    themeGrid->Add(new wxStaticText(box, kStaticTextId, _("Apply a preset theme")), 0, wxALIGN_CENTRE_VERTICAL | wxALL,
                   5);
    const wxString items[] = {_("Please select"), _("Classic theme"), _("Dark theme")};
    // At least 100 pixels, wider when the theme names need it.
    theme_ = new wxChoice(box, kThemeId, wxDefaultPosition, wxDefaultSize, 3, items);
    theme_->SetMinSize(wxSize(std::max(100, theme_->GetBestSize().x), -1));
    themeGrid->Add(theme_, 0, wxALL, 5);
    themes->Add(themeGrid, 0, wxEXPAND | wxALL, 5);
    column->Add(themes, 0, wxEXPAND | wxALL, 5);

    SetSizer(column);
}

// Called only from the constructor, so a row renamed later keeps its old label while this page
// exists.
void SignalsPage::SetLabels(DisplaySettings* settings)
{
    for (int i = 0; i < kRowCount; ++i)
        visible_[i]->SetLabel(settings->GetName(i));
}

void SignalsPage::TransferToWindow(DisplaySettings* settings)
{
    for (int i = 0; i < kRowCount; ++i)
        visible_[i]->SetValue(settings->IsVisible(i));
    paper_->SetColour(ToColour(settings->GetPaperColour()));
    gridColour_->SetColour(ToColour(settings->GetGridColour()));
    grid_->SetValue(settings->GetGrid());
}

void SignalsPage::TransferFromWindow(DisplaySettings* settings)
{
    // The grid switch and the colours are stored by their handlers.
    for (int i = 0; i < kRowCount; ++i)
        settings->SetVisible(i, visible_[i]->GetValue());
}

bool SignalsPage::TransferDataToWindow()
{
    TransferToWindow(settings_);
    // Back to "Please select": the choice triggers a theme and does not show which one is in use.
    theme_->SetSelection(0);
    if (!connected_) {
        connected_ = true;
        Bind(wxEVT_CHECKBOX, &SignalsPage::OnCheck, this);
        Bind(wxEVT_CHOICE, &SignalsPage::OnThemeChoice, this);
        Bind(wxEVT_COLOURPICKER_CHANGED, &SignalsPage::OnColourChanged, this);
    }
    return true;
}

bool SignalsPage::TransferDataFromWindow()
{
    TransferFromWindow(settings_);
    return true;
}

// Any check box leads here. The visibility of all rows is stored each time, even for the grid
// switch, whose own state comes from the event. The flag for SendModify is true for the grid
// switch and false for a row.
void SignalsPage::OnCheck(wxCommandEvent& event)
{
    TransferFromWindow(settings_);
    const bool grid = event.GetId() == kGridId;
    if (grid)
        settings_->SetGrid(event.IsChecked());
    SendModify(this, grid);
}

void SignalsPage::OnThemeChoice(wxCommandEvent& event)
{
    // Entry 0 is the prompt and does nothing; 1 (classic) and 2 (dark) are passed on as the
    // theme's number.
    if (event.GetId() == kThemeId && event.GetSelection() > 0)
        ApplyTheme(event.GetSelection());
}

void SignalsPage::OnColourChanged(wxColourPickerEvent& event)
{
    if (event.GetId() == kPaperId)
        settings_->SetPaperColour(ToRgb(event.GetColour()));
    else if (event.GetId() == kGridColourId)
        settings_->SetGridColour(ToRgb(event.GetColour()));
    else
        return;
    SendModify(this, true);
}

void SignalsPage::ApplyTheme(int kind)
{
    // The full qualification is needed, because the member of the same name hides the free
    // function. If it returns false, nothing is announced and the pickers stay as they are.
    if (!qvx::app::signal::ApplyTheme(*settings_, kind))
        return;
    SendModify(this, true);
    // The theme wrote to the settings, not to the controls, so the pickers are brought up to date
    // here.
    paper_->SetColour(ToColour(settings_->GetPaperColour()));
    gridColour_->SetColour(ToColour(settings_->GetGridColour()));
}

// --- The dialog ----------------------------------------------------------

qvx::app::settings::RememberedPage& SettingsDialog_::Remembered()
{
    // A function-local static: one page memory for the whole program, created on first use and
    // shared by all dialogs of this class.
    static qvx::app::settings::RememberedPage page;
    return page;
}

SettingsDialog_::SettingsDialog_(wxWindow* parent, wxWindowID id, DisplaySettings* settings)
    : SettingsBookDialog(parent, id, Remembered())
{
    auto* images = new wxImageList(kSignalPageBitmapSize, kSignalPageBitmapSize, true);
    // Added in order of kind, so an image's index in the list equals its kind, 0 to 2.
    for (int kind = 0; kind < 3; ++kind)
        images->Add(SignalSettingsPageBitmap(kind));
    // The book takes ownership of the list, so it is not deleted here.
    Book()->AssignImageList(images);
    AddPage(new SignalsPage(Book(), settings), _("Signals"), 2, "\"Signal View - Signal Settings\"");
    AddPage(new EffectsPage(Book(), settings), _("Effects"), 1, "\"Signal View - Graphic Settings\"");
    FinishLayout();
}

} // namespace qvx::app::signal
