#include "views/data/app/WatchWindow.h"

#include "libqvxcommon/core/TextEncoding.h"
#include "views/data/app/DataViewMenus.h"

#include <wx/button.h>
#include <wx/grid.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include <algorithm>

namespace qvx::app::dataview {

wxPoint WatchWindow::lastPosition_(0, 0);

namespace {

const wxColour kEvenRow(255, 255, 255);
const wxColour kOddRow(240, 240, 240);
constexpr char kNameSeparator = '\t';

} // namespace

WatchWindow::WatchWindow(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size)
    : wxDialog(parent, id, title, pos, size, wxDEFAULT_DIALOG_STYLE)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    grid_ = new wxGrid(this, wxID_ANY);
    grid_->CreateGrid(1, 2, wxGrid::wxGridSelectCells);
    grid_->HideRowLabels();
    grid_->HideColLabels();
    grid_->EnableEditing(false);
    grid_->AutoSize();
    column->Add(grid_, 1, wxEXPAND);
    column->Add(new wxButton(this, wxID_CANCEL, _("Close")), 0, wxALIGN_CENTER | wxALL, 5);
    SetSizer(column);
    nameFont_ = GetFont().Bold();
    FitToResults();
    Move(lastPosition_);
    Bind(wxEVT_CLOSE_WINDOW, &WatchWindow::OnClose, this);
    Bind(wxEVT_BUTTON, &WatchWindow::OnCloseButton, this, wxID_CANCEL);
}

WatchWindow::~WatchWindow()
{
    lastPosition_ = GetPosition();
}

std::string WatchWindow::ShownName(const std::string& name)
{
    const std::size_t tab = name.find(kNameSeparator);
    return tab == std::string::npos ? name : name.substr(tab + 1);
}

void WatchWindow::SetResults(const Results& results)
{
    lastPosition_ = GetPosition();
    grid_->BeginBatch();
    const int wanted = static_cast<int>(std::min<std::size_t>(results.size(), INT_MAX));
    const int rows = grid_->GetNumberRows();
    if (rows > wanted)
        grid_->DeleteRows(0, rows - wanted);
    else if (rows < wanted)
        grid_->InsertRows(0, wanted - rows);
    int row = 0;
    for (const auto& [name, value] : results) {
        if (row >= wanted)
            break;
        const wxColour& background = row % 2 == 0 ? kEvenRow : kOddRow;
        grid_->SetCellValue(row, 0, qvx::common::Utf8OrLatin1ToWx(ShownName(name)));
        grid_->SetCellValue(row, 1, qvx::common::Utf8OrLatin1ToWx(value));
        grid_->SetCellFont(row, 0, nameFont_);
        for (int col = 0; col < 2; ++col) {
            grid_->SetCellBackgroundColour(row, col, background);
            grid_->SetReadOnly(row, col, true);
        }
        ++row;
    }
    grid_->EndBatch();
    grid_->AutoSize();
    FitToResults();
}

void WatchWindow::FitToResults()
{
    if (!IsShown()) {
        GetSizer()->SetSizeHints(this);
        // Wide enough for the whole title at first; narrower rows would cut it short.
        const wxSize fit = GetClientSize();
        if (fit.x < FirstWidth())
            SetClientSize(FirstWidth(), fit.y);
        Layout();
        return;
    }
    // A window that is up keeps the size it has (its user may have made it larger) and
    // grows only when the rows need more room: the script runs at every move of the
    // cursor, and a window that changed its size each time would jump under the mouse
    // (and one resized while the window manager still maps it can stay a sliver).
    const wxSize fit = GetSizer()->ComputeFittingClientSize(this);
    SetMinClientSize(fit);
    const wxSize now = GetClientSize();
    if (now.x < fit.x || now.y < fit.y)
        SetClientSize(std::max(now.x, fit.x), std::max(now.y, fit.y));
    Layout();
}

int WatchWindow::FirstWidth() const
{
    // Window managers draw titles in bold, beside an icon and three buttons about a
    // line high each (with their gaps).
    int width = 0;
    int height = 0;
    GetTextExtent(GetTitle(), &width, &height, nullptr, nullptr, &nameFont_);
    return width + 6 * GetCharHeight();
}

void WatchWindow::RequestClose()
{
    wxCommandEvent close(wxEVT_MENU, kCloseWatchWindow);
    close.SetEventObject(this);
    if (wxWindow* parent = GetParent())
        wxPostEvent(parent, close);
}

void WatchWindow::OnClose(wxCloseEvent& event)
{
    // The parent destroys the window; a close it cannot refuse still ends it here.
    if (!event.CanVeto()) {
        event.Skip();
        return;
    }
    event.Veto();
    RequestClose();
}

void WatchWindow::OnCloseButton(wxCommandEvent&)
{
    RequestClose();
}

} // namespace qvx::app::dataview
