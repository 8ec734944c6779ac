#include "viewer/frame/gui/SettingsBookDialog.h"

#include "libqvxcommon/gui/OwnButtonLabel.h"
#include "viewer/frame/gui/QvxFrame.h"

#include <wx/accel.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>

#include <algorithm>

namespace qvx::app {

SettingsBookDialog::SettingsBookDialog(wxWindow* parent, wxWindowID id, settings::RememberedPage& remembered,
                                       int helpId)
    : wxDialog(parent, id, _("Settings"), wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX,
               "dialog"),
      remembered_(remembered), helpId_(helpId)
{
    // The pages' changes and the help request travel on to the frame.
    SetExtraStyle(GetExtraStyle() & ~wxWS_EX_BLOCK_EVENTS);
    wxAcceleratorEntry help(wxACCEL_NORMAL, WXK_F1, helpId_);
    SetAcceleratorTable(wxAcceleratorTable(1, &help));
    book_ = new wxToolbook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBK_TOP);

    Bind(wxEVT_BUTTON, &SettingsBookDialog::OnHelp, this, helpId_);
    Bind(wxEVT_MENU, &SettingsBookDialog::OnHelp, this, helpId_);
    // Without a cancel button the toolkit would take the close box for
    // "&Close", which stores the pages and remembers the page; the close box
    // only ends the dialog (the pages stored their values as they changed).
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndDialog(wxID_CANCEL); });
}

void SettingsBookDialog::AddPage(wxWindow* page, const wxString& title, int image, const wxString& topic)
{
    book_->AddPage(page, title, false, image);
    topics_.push_back(topic);
}

void SettingsBookDialog::FinishLayout(int bookBorder, int rowBorder)
{
    // Wide enough for every page's tool, not only for the widest page.
    book_->GetToolBar()->Realize();
    const int toolsWidth = book_->GetToolBar()->GetBestSize().x + 16;
    book_->SetMinSize(wxSize(std::max(toolsWidth, book_->GetBestSize().x), -1));

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(book_, 1, wxEXPAND | (bookBorder > 0 ? wxALL : 0), bookBorder);
    column->Add(settings::CreateHelpCloseRow(this, helpId_), 0, wxEXPAND | wxALL, rowBorder);
    settings::KeepFocusOnPages(*book_, *FindWindow(wxID_OK));
    // Our own words in the program's language, also for a stock id.
    ShowOwnLabels(this);
    SetSizerAndFit(column);
    SetMinSize(GetSize());
}

bool SettingsBookDialog::TransferDataToWindow()
{
    return settings::TransferPagesToWindow(*book_, remembered_);
}

bool SettingsBookDialog::TransferDataFromWindow()
{
    return settings::TransferPagesFromWindow(*book_, remembered_);
}

wxString SettingsBookDialog::ShownTopic() const
{
    const int selected = book_->GetSelection();
    if (selected < 0 || static_cast<std::size_t>(selected) >= topics_.size())
        return {};
    return topics_[static_cast<std::size_t>(selected)];
}

void SettingsBookDialog::OnHelp(wxCommandEvent&)
{
    const wxString topic = ShownTopic();
    if (topic.empty() || GetParent() == nullptr)
        return;
    wxCommandEvent help(wxEVT_MENU, QvxFrame::kHelpCommand);
    help.SetString(topic);
    help.SetEventObject(this);
    GetParent()->GetEventHandler()->ProcessEvent(help);
}

} // namespace qvx::app
