#include "editor/gui/SettingsDialog.h"

#include "editor/gui/EditorPictures.h"
#include "server/settings/gui/SettingsBook.h"
#include "viewer/frame/gui/FontPage.h"
#include "viewer/frame/gui/SettingsPage.h"

#include <wx/accel.h>
#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace qvx::editor {

namespace {

constexpr int kHelpContents = 5015;

// The page the next dialog of the run opens on.
qvx::app::settings::RememberedPage remembered;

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
    tabWidth_ = new wxSpinCtrl(group->GetStaticBox(), kTabWidthId, "5", wxDefaultPosition, wxDefaultSize, 0, 1, 10, 5,
                               "wxSpinCtrl");
    group->Add(tabWidth_, 0, wxALL, 5);
    top->Add(group, 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
    LoadSettings();
}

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
    theme_->SetSelection(settings_->theme == 1 ? 1 : 0);
}

void ColoursPage::SaveSettings()
{
    settings_->theme = theme_->GetSelection() == 1 ? 1 : 0;
}

bool ColoursPage::TransferDataToWindow()
{
    LoadSettings();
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
    if (event.GetId() != kThemeId)
        return;
    SaveSettings();
    Announce(this, settings_);
}

SettingsDialog::SettingsDialog(wxWindow* parent, wxWindowID id, EditorSettings* settings)
    : wxDialog(parent, id, _("Settings"), wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX,
               "dialog")
{
    // The pages' announcements pass on to the window that shows the pages.
    SetExtraStyle(GetExtraStyle() & ~wxWS_EX_BLOCK_EVENTS);
    wxAcceleratorEntry help(wxACCEL_NORMAL, WXK_F1, wxID_HELP);
    SetAcceleratorTable(wxAcceleratorTable(1, &help));

    auto* images = new wxImageList(48, 48, true);
    for (int page = 0; page < 3; ++page)
        images->Add(SettingsPagePicture(page));
    book_ = new wxToolbook(this, wxID_ANY);
    book_->AssignImageList(images);
    book_->AddPage(new EditorPage(book_, settings), _("Editor"), false, 0);
    book_->AddPage(new qvx::app::FontPage(book_, settings), _("Font"), false, 1);
    book_->AddPage(new ColoursPage(book_, settings), _("Colours"), false, 2);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(book_, 1, wxEXPAND, 0);
    top->Add(qvx::app::settings::CreateHelpCloseRow(this, wxID_HELP), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);
    SetMinSize(GetSize());

    Bind(wxEVT_BUTTON, &SettingsDialog::OnHelp, this, wxID_HELP);
    Bind(wxEVT_MENU, &SettingsDialog::OnHelp, this, wxID_HELP);
    Bind(wxEVT_CLOSE_WINDOW, &SettingsDialog::OnCloseBox, this);
    // Escape is the close box, not "&Close" (which the toolkit would take
    // for want of a cancel button).
    SetEscapeId(wxID_CANCEL);
}

int SettingsDialog::RememberedPage()
{
    return remembered.Index();
}

bool SettingsDialog::TransferDataToWindow()
{
    return qvx::app::settings::TransferPagesToWindow(*book_, remembered);
}

bool SettingsDialog::TransferDataFromWindow()
{
    return qvx::app::settings::TransferPagesFromWindow(*book_, remembered);
}

void SettingsDialog::OnCloseBox(wxCloseEvent& event)
{
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        event.Skip();
}

void SettingsDialog::OnHelp(wxCommandEvent&)
{
    const int selected = book_->GetSelection();
    if (selected == wxNOT_FOUND)
        return;
    const wxString title = book_->GetPageText(static_cast<std::size_t>(selected));
    wxString topic;
    if (title == _("Editor"))
        topic = "\"Editor - Settings\"";
    else if (title == _("Font"))
        topic = "\"Editor - Fonts\"";
    else if (title == _("Colours"))
        topic = "\"Editor - Colours\"";
    else
        return;
    wxCommandEvent help(wxEVT_MENU, kHelpContents);
    help.SetString(topic);
    if (GetParent() != nullptr)
        GetParent()->GetEventHandler()->ProcessEvent(help);
}

} // namespace qvx::editor
