/*
 * Builds the settings book and two of its pages, which edit one shared EditorSettings in place. A
 * change in a control runs the page's handler, which saves the whole page and then announces it to
 * the page's parent. The handlers are bound in TransferDataToWindow, so a page announces nothing
 * before that call. Pages also save when they are destroyed, so the settings must outlive the
 * dialog, and closing it by any route undoes nothing.
 */
#include "editor/gui/SettingsDialog.h"

#include "editor/gui/EditorPictures.h"
#include "viewer/frame/gui/FontPage.h"
#include "viewer/frame/gui/SettingsPage.h"

#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace qvx::editor {

namespace {

// The page the next dialog of the run opens on.
qvx::app::settings::RememberedPage remembered;

// The event starts at the page's parent, the book, and carries the page as its source. The client
// data is the live settings object, not a copy, so a receiver must not delete it. ProcessEvent
// runs the handlers before it returns.
void Announce(wxWindow* page, EditorSettings* settings)
{
    wxCommandEvent event(qvx::app::wxEVT_SETTINGS_MODIFIED, page->GetId());
    event.SetEventObject(page);
    event.SetClientData(settings);
    page->GetParent()->GetEventHandler()->ProcessEvent(event);
}

} // namespace

EditorPage::EditorPage(wxWindow* parent, EditorSettings* settings)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      settings_(settings)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    lineNumbers_ = new wxCheckBox(this, kLineNumbersId, _("Show line numbers"));
    currentLine_ = new wxCheckBox(this, kCurrentLineId, _("Highlight current line"));
    top->Add(lineNumbers_, 0, wxALL, 5);
    top->Add(currentLine_, 0, wxALL, 5);
    auto* group = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Tabulators")), wxHORIZONTAL);
    group->Add(new wxStaticText(group->GetStaticBox(), kTabLabelId, _("Tabulator width")), 0,
               wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The control holds 1 to 10, so a stored width outside that range is replaced by one within it
    // as soon as the page saves.
    tabWidth_ = new wxSpinCtrl(group->GetStaticBox(), kTabWidthId, "5", wxDefaultPosition, wxDefaultSize, 0, 1, 10, 5,
                               "wxSpinCtrl");
    group->Add(tabWidth_, 0, wxALL, 5);
    top->Add(group, 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
    LoadSettings();
}

// The child controls still exist here, since the base class destroys them only after this body has
// run.
EditorPage::~EditorPage()
{
    SaveSettings();
}

void EditorPage::LoadSettings()
{
    lineNumbers_->SetValue(settings_->showLineNumbers);
    currentLine_->SetValue(settings_->highlightCurrentLine);
    tabWidth_->SetValue(static_cast<int>(settings_->tabWidth));
}

void EditorPage::SaveSettings()
{
    settings_->showLineNumbers = lineNumbers_->GetValue();
    settings_->highlightCurrentLine = currentLine_->GetValue();
    settings_->tabWidth = tabWidth_->GetValue();
}

bool EditorPage::TransferDataToWindow()
{
    LoadSettings();
    // Unbinding first keeps a single binding however often the data is transferred; otherwise one
    // click would be saved and announced several times. On the first call there is nothing to
    // unbind, which does no harm.
    Unbind(wxEVT_CHECKBOX, &EditorPage::OnModified, this);
    Unbind(wxEVT_SPINCTRL, &EditorPage::OnModified, this);
    Bind(wxEVT_CHECKBOX, &EditorPage::OnModified, this);
    Bind(wxEVT_SPINCTRL, &EditorPage::OnModified, this);
    return true;
}

bool EditorPage::TransferDataFromWindow()
{
    SaveSettings();
    return true;
}

// Serves both the check boxes and the spin control, whose event type derives from wxCommandEvent.
// The events rise from the controls to this panel.
void EditorPage::OnModified(wxCommandEvent&)
{
    SaveSettings();
    Announce(this, settings_);
}

ColoursPage::ColoursPage(wxWindow* parent, EditorSettings* settings)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      settings_(settings)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* group = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Colour Themes")), wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->Add(new wxStaticText(group->GetStaticBox(), kLabelId, _("Apply a colour theme")), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The position in this list is the stored theme number. Another theme needs more than an entry
    // here: LoadSettings and SaveSettings both map everything but 1 to 0.
    const wxString themes[] = {_("Classic theme"), _("Dark theme")};
    theme_ = new wxChoice(group->GetStaticBox(), kThemeId, wxDefaultPosition, wxSize(100, -1), 2, themes);
    grid->Add(theme_, 0, wxALL, 5);
    group->Add(grid, 0, wxALL, 5);
    top->Add(group, 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
    LoadSettings();
}

ColoursPage::~ColoursPage()
{
    SaveSettings();
}

void ColoursPage::LoadSettings()
{
    // A stored 7 shows as the classic theme, and the next save turns it into 0.
    theme_->SetSelection(settings_->theme == 1 ? 1 : 0);
}

void ColoursPage::SaveSettings()
{
    settings_->theme = theme_->GetSelection() == 1 ? 1 : 0;
}

bool ColoursPage::TransferDataToWindow()
{
    LoadSettings();
    // Unbound first for the same reason as on the editor page: one choice must give one
    // announcement.
    Unbind(wxEVT_CHOICE, &ColoursPage::OnThemeChoice, this);
    Bind(wxEVT_CHOICE, &ColoursPage::OnThemeChoice, this);
    return true;
}

bool ColoursPage::TransferDataFromWindow()
{
    SaveSettings();
    return true;
}

void ColoursPage::OnThemeChoice(wxCommandEvent& event)
{
    // The binding names no id, so choices from other controls below this panel would arrive here
    // too.
    if (event.GetId() != kThemeId)
        return;
    SaveSettings();
    Announce(this, settings_);
}

SettingsDialog::SettingsDialog(wxWindow* parent, wxWindowID id, EditorSettings* settings)
    : SettingsBookDialog(parent, id, remembered, wxID_HELP)
{
    auto* images = new wxImageList(48, 48, true);
    for (int page = 0; page < 3; ++page)
        images->Add(SettingsPagePicture(page));
    // The book takes ownership of the image list, so it is not deleted here. The pictures were
    // added in page order, which makes the image numbers 0 to 2 in the AddPage calls match.
    Book()->AssignImageList(images);
    // The book must be the parent of each page, because Announce sends its event to the parent.
    AddPage(new EditorPage(Book(), settings), _("Editor"), 0, "\"Editor - Settings\"");
    AddPage(new qvx::app::FontPage(Book(), settings), _("Font"), 1, "\"Editor - Fonts\"");
    AddPage(new ColoursPage(Book(), settings), _("Colours"), 2, "\"Editor - Colours\"");
    FinishLayout();
    // Escape is the close box, not "&Close" (which the toolkit would take
    // for want of a cancel button; with the cancel id it would take nothing).
    SetEscapeId(wxID_NONE);
    // The hook sees keys before the focused control does. Skipping the rest, Escape with a
    // modifier included, lets the controls receive them.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& key) {
        if (key.GetKeyCode() == WXK_ESCAPE && key.GetModifiers() == wxMOD_NONE)
            Close();
        else
            key.Skip();
    });
}

// The value belongs to the process and not to one dialog, so it can be asked for when none is
// open.
int SettingsDialog::RememberedPage()
{
    return remembered.Index();
}

} // namespace qvx::editor
