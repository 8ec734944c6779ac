/*
 * Builds the event view's window around a row list and turns commands, goto times and search
 * results into cursor moves and status texts. Nearly every jump ends in GoToRowAndShow, which
 * moves the list's cursor and then refreshes the status bar. New events pass through a pacer and a
 * one-shot timer, so that a busy line does not repaint the list on every cycle. A search runs in a
 * finder that reports back through posted events; finder_ is set exactly as long as a search is
 * under way, and a running number tells its events from those of earlier searches. The modes and
 * the find rule are kept in the frame and travel through the argument map together with the list's
 * layout.
 */
#include "views/event/app/AppFrame.h"

#include "libqvxcommon/core/AppConstants.h"
#include "libqvxcommon/files/FileChoice.h"
#include "libqvxcommon/files/FilePaths.h"
#include "libqvxcommon/gui/AppBitmap.h"
#include "libqvxcommon/gui/FileNamePrompt.h"
#include "viewer/frame/core/EventAtTime.h"
#include "viewer/frame/gui/AboutBox.h"
#include "viewer/frame/gui/QvxToolbar.h"
#include "viewer/frame/gui/wxCSVDialog.h"
#include "viewer/frame/gui/wxFinderEvent.h"
#include "views/event/app/FindExDialog.h"
#include "views/event/app/GotoDialog.h"
#include "views/event/core/CsvExport.h"
#include "views/event/core/EqualEvents.h"
#include "views/event/core/FinderMessages.h"
#include "views/event/core/GotoInput.h"
#include "views/event/core/QvxFinder.h"
#include "views/event/core/SearchPlan.h"
#include "views/event/core/SelectionSave.h"
#include "views/event/core/StatusTexts.h"
#include "views/event/core/ViewOptions.h"

#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

namespace qvx::app::eventview {

using qvx::app::QvxToolbar;
using qvx::app::wxQvxToolbarEvent;

namespace {

// Written without a dot: the wildcard puts "*." in front of it, while the file choice takes the
// bare extension.
const wxString kRecordExtension = "qvxlog";

} // namespace

AppFrame::AppFrame(qvx::app::ViewStartup* startup, const wxString& title, const wxPoint& pos, const wxSize& size,
                   long style)
    : QvxFrame(nullptr, wxID_ANY, startup, title, pos, size, style),
      newRowsPacer_(std::chrono::milliseconds(kTickerInterval)), newRowsTimer_(this)
{
    // An unattached frame stays without widgets, which is why the destructor tests report_ before
    // it uses it.
    if (!IsAttached())
        return;
    SetIcons(qvx::common::CreateAppIconBundle());
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    BuildMenus();

    toolbar_ = new QvxToolbar(this, wxID_ANY, kToolbarFlags);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(toolbar_, 0, wxEXPAND);
    report_ = new EvReportCtrl(this, wxID_ANY);
    // The frame owns the provider and the list gets a bare pointer, so the provider has to stay
    // alive until the destructor takes it away from the list.
    rows_ = std::make_unique<EvReportItemProvider>(*Events(), *Info());
    report_->SetItemProvider(rows_.get());
    report_->SetRowHeight(20);
    report_->SetItemCount(static_cast<int>(Events()->Count()));
    // Ctrl+Up and Ctrl+Down are the menu's "Previous/Next equal event".
    report_->List()->LeaveCtrlUpDownToMenu(true);
    column->Add(report_, 1, wxEXPAND);

    statusBar_ = new wxStatusBar(this, 0, wxSTB_SIZEGRIP | wxFULL_REPAINT_ON_RESIZE, "status_line");
    statusBar_->SetFieldsCount(2);
    SetStatusBar(statusBar_);

    SetAutoLayout(true);
    SetMinSize(wxSize(toolbar_->GetSize().x + 60, 200));
    // A side below 100 counts as no usable size, as with wxDefaultSize (-1 by -1): the frame then
    // fits itself to its contents. A size of 900 by 600 is kept.
    if (size.x < 100 || size.y < 100)
        SetSizerAndFit(column);
    else
        SetSizer(column);
    toolbar_->SetModes(syncMode_, viewMode_);
    OnSignalNamesChanged();

    // Bound to the timer's id, so that the ticks of another timer owned by this frame would not
    // end up in this handler.
    Bind(wxEVT_TIMER, &AppFrame::OnNewRowsDue, this, newRowsTimer_.GetId());
    Bind(wxEVT_MENU, &AppFrame::OnAbout, this, kAbout);
    Bind(wxEVT_MENU, &AppFrame::OnCopyToRegion, this, kCopyToRegion);
    Bind(wxEVT_COPY_AS_REGION, &AppFrame::OnCopyToRegion, this);
    Bind(wxEVT_MENU, &AppFrame::OnSelectAll, this, kSelectAll);
    Bind(wxEVT_MENU, &AppFrame::OnUnselectAll, this, kUnselectAll);
    Bind(wxEVT_MENU, &AppFrame::OnShowRegionDialog, this, kShowRegions);
    Bind(wxEVT_MENU, &AppFrame::OnExpandColumns, this, kExpandColumns);
    // Two ids lead to the same handler; the View menu uses the second one, kNewWindowItem.
    Bind(wxEVT_MENU, &AppFrame::OnShowInNewWindow, this, kNewWindow);
    Bind(wxEVT_MENU, &AppFrame::OnShowInNewWindow, this, kNewWindowItem);
    Bind(wxEVT_MENU, &AppFrame::OnSaveSelection, this, kSaveSelection);
    Bind(wxEVT_MENU, &AppFrame::OnExportSelection, this, kExportCsv);
    Bind(wxEVT_MENU, &AppFrame::OnGotoTimeMarker, this, kGotoMarker);
    Bind(wxEVT_MENU, &AppFrame::OnOpenGotoDialog, this, kGotoDialog);
    Bind(wxEVT_MENU, &AppFrame::OnPreviousEqualEvent, this, kPreviousEqual);
    Bind(wxEVT_MENU, &AppFrame::OnNextEqualEvent, this, kNextEqual);
    Bind(wxEVT_GOTO_ABSOLUTE, &AppFrame::OnGoto, this);
    Bind(wxEVT_GOTO_RELATIVE, &AppFrame::OnGotoRelative, this);
    Bind(wxEVT_GOTO_CLOSED, &AppFrame::OnGotoClosed, this);
    Bind(wxEVT_SET_TIME_MARKER, &AppFrame::OnSetTimeMarker, this);
    Bind(wxEVT_CLEAR_TIME_MARKER, &AppFrame::OnClearTimeMarker, this);
    Bind(wxEVT_LIST_ITEM_SELECTED, &AppFrame::OnCursorMoved, this);
    Bind(qvx::app::wxEVT_TOOLBAR_SYNC, &AppFrame::OnSyncModeChosen, this);
    Bind(wxEVT_MENU, &AppFrame::OnOpenFind, this, kFind);
    Bind(wxEVT_FINDEX_COMMAND, &AppFrame::OnFindCommand, this);
    Bind(qvx::app::wxEVT_FINDER_PROGRESS, &AppFrame::OnFinderProgress, this);
    Bind(qvx::app::wxEVT_FINDER_FOUND, &AppFrame::OnFinderFound, this);
    Bind(qvx::app::wxEVT_FINDER_FINISHED, &AppFrame::OnFinderFinished, this);
    // Created once and merely shown by OnOpenFind, so the search handlers can use it without a
    // test. The goto dialog, by contrast, is made anew for each opening.
    findDialog_ = new FindExDialog(this);
    KeepThemeAttributes();
    Bind(wxEVT_SYS_COLOUR_CHANGED, &AppFrame::OnThemeChanged, this);
    // Comes after the widgets and bindings: hooks such as OnInfoChanged and LoadArguments use
    // report_, rows_ and toolbar_ without a null test.
    SetReady();
    SetHelpTopic("\"Event View\"");
    report_->List()->SetFocus();
}

AppFrame::~AppFrame()
{
    // Stopped first, so that no late tick asks a frame in teardown for a refresh.
    newRowsTimer_.Stop();
    // No search thread outlives the frame it posts to.
    StopSearch();
    // The list draws through the provider until it goes.
    if (report_)
        report_->SetItemProvider(nullptr);
}

void AppFrame::KeepThemeAttributes()
{
    // Each repaint of the list passes through the frame (it erases its
    // background behind the list), and the drawing context of a window
    // without a font and text colour of its own asks the theme for them,
    // through a new style context, every time. The frame takes the theme's
    // own as its own: what is drawn stays the same, the lookup goes. Only
    // the window's record of them: the toolkit's widget shows them already,
    // and a style of its own would restyle it and everything inside.
    wxWindowBase::SetFont(wxNullFont);
    wxWindowBase::SetForegroundColour(wxNullColour);
    // With the frame's own values cleared above, the getters answer with the theme's current ones.
    // Without the clearing, the call after a theme change would read back the old font and colour
    // and store them again.
    wxWindowBase::SetFont(GetFont());
    wxWindowBase::SetForegroundColour(GetForegroundColour());
}

void AppFrame::OnThemeChanged(wxSysColourChangedEvent& event)
{
    KeepThemeAttributes();
    // Skipped so that the default handling still runs, which passes the change on to the child
    // windows.
    event.Skip();
}

// The part of a label behind the tab is its keyboard shortcut, which wxWidgets takes from the
// text. It lies inside the translated string, so a translation that drops it also drops the key.
void AppFrame::BuildMenus()
{
    auto* file = new wxMenu;
    file->Append(kSaveSelection, _("Save selection &As..."));
    file->Append(kExportCsv, _("&Export selection as CSV...\tCtrl+E"));
    file->AppendSeparator();
    file->Append(kQuit, _("Quit\tCtrl+Q"));
    auto* edit = new wxMenu;
    edit->Append(kFind, _("&Find...\tCtrl+F"));
    edit->Append(kSelectAll, _("Select &all\tCtrl+A"));
    edit->Append(kUnselectAll, _("Unselect &all\tShift+Ctrl+A"));
    edit->Append(kCopyToRegion, _("Copy selection to region\tF4"));
    auto* view = new wxMenu;
    view->Append(kExpandColumns, _("Expand shrinked columns"));
    view->AppendSeparator();
    view->Append(kNewWindowItem, _("Show in a new window"));
    view->AppendSeparator();
    view->Append(kShowRegions, _("Show region dialog"));
    auto* go = new wxMenu;
    go->Append(kPreviousEqual, _("Previous equal event\tCtrl+Up"));
    go->Append(kNextEqual, _("Next equal event\tCtrl+Down"));
    go->AppendSeparator();
    go->Append(kGotoMarker, _("Goto time marker\tCtrl+T"));
    go->AppendSeparator();
    go->Append(kGotoDialog, _("Goto dialog\tCtrl+G"));
    auto* help = new wxMenu;
    help->Append(kAbout, _("&About Event Monitor..."));
    help->Append(kContents, _("&Contents\tF1"));
    auto* bar = new wxMenuBar;
    bar->Append(file, _("&File"));
    bar->Append(edit, _("&Edit"));
    bar->Append(view, _("&View"));
    bar->Append(go, _("&Goto"));
    bar->Append(help, _("&Help"));
    SetMenuBar(bar);
}

// ---- hooks ----------------------------------------------------------------

void AppFrame::OnSyncSelection(const LogEvent& first, const LogEvent& /*second*/)
{
    // Only the first event of the pair sets the position. The test for the sync mode is left to
    // OnGotoTime.
    const std::int64_t time = static_cast<std::int64_t>(first.Timestamp());
    OnGotoTime(time);
}

void AppFrame::OnGotoTime(const std::int64_t& ns)
{
    // Only mode 2 follows the times of other views; mode 1 is the one that follows the last row.
    if (syncMode_ != 2)
        return;
    // One nanosecond on: an event exactly at the time is found, and one that
    // lies 1 ns after it too (the publisher's own rounding).
    const std::uint64_t time = ns < 0 ? 0 : static_cast<std::uint64_t>(ns);
    // A time of 5000 is looked up as 5001 and a negative one as 1. The largest value is left
    // alone, since adding 1 would wrap it to 0.
    const LogEvent event =
        FindEventAtTime(*Events(), time == std::numeric_limits<std::uint64_t>::max() ? time : time + 1);
    if (event.IsValid())
        GoToRowAndShow(static_cast<int>(event.Number()));
}

void AppFrame::OnInfoChanged()
{
    // A search over the old record ends with it; its matches name rows that are gone.
    if (finder_) {
        // StopSearch moves the search number on, so a finished event of this search is no longer
        // accepted and cannot reset the dialog. That has to be done here.
        StopSearch();
        findDialog_->SetSearching(false);
    }
    if (findDialog_)
        findDialog_->ClearMatches();
    // The selection and the time marker are row numbers, and the same numbers stand for other
    // events in the new record.
    report_->ClearSelection();
    rows_->ClearTimeMarker();
    rows_->ForgetRows();
    // A new record while the view runs starts at its top, whatever the old
    // record's rows were (the first call at start keeps the "-o" row).
    if (startIndexApplied_)
        report_->ResetRows();
    ShowRecordGrowth();
    // This repaint did not ask the pacer, so the pacer is told about it and can count the period
    // from now.
    newRowsPacer_.Repainted(RepaintPacer::Clock::now());
    ClearStatus();
    if (!startIndexApplied_)
        report_->SetCursor(static_cast<int>(ReadEventViewState(Startup()->arguments).cursorRow));
    else
        report_->ScrollToRow(0);
    // Set only at the end, because both tests above must see whether this is the first call. The
    // first call places the cursor on the row from the start arguments, later ones scroll to row
    // 0.
    startIndexApplied_ = true;
    report_->Redraw();
}

void AppFrame::OnNewEvents()
{
    // However often the cycle runs, a fast line costs one repaint a period: a
    // request within the period waits for its end (the timer asks again).
    const auto now = RepaintPacer::Clock::now();
    if (!newRowsPacer_.Request(now)) {
        // A timer that already runs serves the later requests of the same period too; starting it
        // again would push the repaint back each time.
        if (!newRowsTimer_.IsRunning()) {
            // Rounded up: with 3.2 ms left the timer gets 4, as a tick after 3 would still fall
            // into the period and be turned away again. The lower limit of 1 keeps a rest of zero
            // a real interval.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(newRowsPacer_.Delay(now));
            newRowsTimer_.StartOnce(std::max(1, static_cast<int>(wait.count())));
        }
        return;
    }
    ShowRecordGrowth();
}

void AppFrame::ShowRecordGrowth()
{
    // The list counts its rows in int, so the count is capped: 3000000000 events become 2147483647
    // rows rather than a negative number.
    const std::uint32_t count = Events()->Count();
    // Auto mode keeps the newest row at the bottom; every mode draws only
    // the rows that are new on the page.
    report_->ShowNewRows(static_cast<int>(std::min<std::uint32_t>(count, std::numeric_limits<int>::max())));
}

void AppFrame::OnNewRowsDue(wxTimerEvent& /*event*/)
{
    // The held repaint goes through the update cycle like every other.
    RequestRefresh();
    // Makes the event loop run its idle processing even if no other event follows the tick.
    wxWakeUpIdle();
}

void AppFrame::UpdateTitle()
{
    SetTitleText(_("Event Monitor"), true);
}

void AppFrame::OnDisplayRefresh()
{
    report_->Redraw();
}

void AppFrame::OnSignalNamesChanged()
{
    for (int i = 0; i < 8; ++i)
        report_->SetColumnTitle(i + ColumnFirstLine, (*Info())->GetSignalName(i));
}

void AppFrame::SaveArguments(qvx::app::ArgumentMap& map)
{
    QvxFrame::SaveArguments(map);
    // Rows, font and widths are read from the list at the moment of the call; the modes and the
    // find rule come from the frame. ReadEventViewState is the counterpart that LoadArguments
    // uses.
    EventViewState state;
    state.syncMode = syncMode_;
    state.viewMode = viewMode_;
    state.topRow = report_->GetTopRow();
    state.cursorRow = report_->GetCursor();
    state.font = report_->List()->GetFont().GetNativeFontInfoDesc();
    state.columnWidths = report_->GetColumnWidths();
    state.findRule = findRule_;
    WriteEventViewState(state, map);
}

void AppFrame::LoadArguments(qvx::app::ArgumentMap& map)
{
    QvxFrame::LoadArguments(map);
    const EventViewState state = ReadEventViewState(map);
    viewMode_ = static_cast<int>(state.viewMode);
    syncMode_ = static_cast<int>(state.syncMode);
    // Set directly and not through SetSyncMode, which would also write "-s" into the start
    // arguments. The toolbar is brought into line further down.
    report_->SetFollowLastRow(syncMode_ == 1);
    report_->ScrollToRow(static_cast<int>(state.topRow));
    report_->SetCursor(static_cast<int>(state.cursorRow));
    report_->SetColumnWidths(state.columnWidths);
    toolbar_->SetModes(syncMode_, viewMode_);
    findRule_ = state.findRule;
    report_->Redraw();
}

// ---- operations -----------------------------------------------------------

bool AppFrame::GetEvent(int index, LogEvent& out) const
{
    // A negative index means that there is no row. Cast to unsigned, -1 would become 4294967295.
    if (index < 0)
        return false;
    try {
        out = *Events()->At(static_cast<std::uint32_t>(index));
        return true;
    } catch (const std::out_of_range&) {
        // A row past the end of the record is an ordinary answer here, not an error. As in the
        // case of a negative index, out keeps its old value.
        return false;
    }
}

LogEvent AppFrame::GetCursorEvent() const
{
    LogEvent event;
    // Without a cursor row the callers get a default-constructed event instead of a failure;
    // OnGotoRelative, for one, takes its number without a test.
    if (!GetEvent(report_->GetCursor(), event))
        return LogEvent();
    return event;
}

void AppFrame::ClearStatus()
{
    statusBar_->SetStatusText(wxString(), 0);
    statusBar_->SetStatusText(wxString(), 1);
}

void AppFrame::ToggleTimeMarker(int row)
{
    // There is a single marker: with row 7 marked, toggling row 7 removes it, while toggling row 9
    // moves it there.
    if (rows_->GetTimeMarker() == row)
        rows_->ClearTimeMarker();
    else
        rows_->SetTimeMarker(row);
    report_->Redraw();
}

void AppFrame::ShowCursorTime(const LogEvent& event)
{
    const qvx::common::LogInfo& info = **Info();
    statusBar_->SetStatusText(
        wxString::FromUTF8(CursorTimeText(info.GetRecordStartTime(), info.GetStartTimeOffset(), event)), 0);
}

// Writes the second status field, which the marker offset shares; the first one belongs to a time.
// If either end has no event, the field keeps its text.
void AppFrame::ShowSelection(int first, int last)
{
    LogEvent a, b;
    if (!GetEvent(first, a) || !GetEvent(last, b))
        return;
    statusBar_->SetStatusText(wxString::FromUTF8(SelectionText(a, b)), 1);
}

void AppFrame::ShowMarkerOffset(const LogEvent& marker, const LogEvent& cursor)
{
    statusBar_->SetStatusText(wxString::FromUTF8(MarkerOffsetText(marker, cursor)), 1);
}

void AppFrame::GoToRowAndShow(int row)
{
    // The status texts are made from the cursor event, so the cursor has to move first. If GoToRow
    // answers false, the old texts stay.
    if (report_->GoToRow(row))
        ShowCursorStatus(GetCursorEvent());
}

void AppFrame::SetSyncMode(int mode)
{
    syncMode_ = mode;
    report_->SetFollowLastRow(mode == 1);
    // The start arguments take the new mode at once, without waiting for the next SaveArguments.
    Startup()->arguments.SetNumber("-s", mode);
}

void AppFrame::EnableTool(int id, bool enable)
{
    toolbar_->EnableTool(id, enable);
}

// ---- commands -------------------------------------------------------------

void AppFrame::OnAbout(wxCommandEvent& /*event*/)
{
    qvx::app::ShowViewAboutBox(this, _("Event Monitor"), _("Event Monitor for Lintavo QVX-"));
}

void AppFrame::OnCopyToRegion(wxCommandEvent& /*event*/)
{
    int from = 0, to = 0;
    LogEvent a, b;
    // Without a selection, or when one of its ends has no event, no region is sent.
    if (!report_->GetSelection(from, to) || !GetEvent(from, a) || !GetEvent(to, b))
        return;
    // The framework sends the earlier time first, however the rows were selected.
    SendRegion(static_cast<std::int64_t>(a.Timestamp()), static_cast<std::int64_t>(b.Timestamp()));
}

void AppFrame::OnSelectAll(wxCommandEvent& /*event*/)
{
    report_->SelectAll();
    // An empty list has no last row: its count less one would be -1.
    if (report_->GetItemCount() > 0)
        ShowSelection(0, report_->GetItemCount() - 1);
}

void AppFrame::OnUnselectAll(wxCommandEvent& /*event*/)
{
    report_->ClearSelection();
    // The second status field still describes the selection just removed. This call empties it, or
    // shows the marker offset again if a marker is set.
    ShowCursorStatus(GetCursorEvent());
}

void AppFrame::OnShowRegionDialog(wxCommandEvent& /*event*/)
{
    ShowRegionDialog();
}

void AppFrame::OnExpandColumns(wxCommandEvent& /*event*/)
{
    // A width of 2 or less counts as shrunk: a column of 2 gets a new width, one of 3 keeps the
    // width the user gave it.
    for (int i = 0; i < report_->GetColumnCount(); ++i)
        if (report_->GetColumnWidth(i) <= 2)
            report_->SetColumnWidth(i, -1);
}

void AppFrame::OnShowInNewWindow(wxCommandEvent& /*event*/)
{
    UpdateArgumentMap();
    OpenAsNewWindow(wxString::Format(" -l%d", Startup()->language));
}

void AppFrame::OnSaveSelection(wxCommandEvent& /*event*/)
{
    SaveSelection();
}

void AppFrame::SaveSelection()
{
    const wxString title = _("Save selection");
    int from = 0, to = 0;
    if (!report_->GetSelection(from, to)) {
        wxMessageBox(_("Select the events to save first."), title, wxOK | wxICON_INFORMATION | wxCENTRE, this);
        return;
    }
    qvx::common::FileNameRequest request;
    request.parent = this;
    request.title = title;
    request.folder = ".";
    request.wildcard = "*." + kRecordExtension;
    const qvx::common::FileChoice choice(qvx::common::FileChoice::Mode::Save, kRecordExtension.utf8_string(),
                                         qvx::common::ExtensionRule::Append);
    const wxString path = qvx::common::ChooseSaveFile(request, choice);
    // An empty path means that no file was chosen, and nothing has been written up to here.
    if (path.empty())
        return;

    // A selection may run upwards. From row 9 to row 4 it is saved as 4 to 9 with both ends
    // included, which makes 9 - 4 + 1 = 6 events.
    const auto first = static_cast<std::uint32_t>(std::min(from, to));
    const auto last = static_cast<std::uint32_t>(std::max(from, to));
    std::unique_ptr<wxProgressDialog> progress;
    SaveProgress report;
    // Below this number of events report stays an empty function and the save runs without a
    // dialog.
    if (last - first + 1 >= kProgressFrom) {
        progress = std::make_unique<wxProgressDialog>(
            title, wxString::Format(_("Write %u events to %s..."), last - first + 1, path), 100, this,
            wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME);
        // Update answers false once the user has pressed Cancel, and that answer goes back to the
        // save. The product is formed before the division, so 50 of 200 gives 25 and not 0; a
        // total of 0 is divided as 1. The callback refers to progress, which must therefore live
        // until the save returns.
        report = [&progress](std::uint64_t done, std::uint64_t total) {
            return progress->Update(static_cast<int>(done * 100 / (total ? total : 1)));
        };
    }
    // The qualified name picks the free function; a plain SaveSelection would find this member
    // itself.
    const SelectionSaveResult result =
        qvx::app::eventview::SaveSelection(*Events(), **Info(), first, last, path.utf8_string(), report);
    // Taken down before the result is reported, because it is application-modal and would get in
    // the way of the message boxes.
    progress.reset();
    switch (result.status) {
        case SelectionSaveResult::Status::Saved:
            if (result.namesShortened)
                wxMessageBox(_("The region names were shortened to fit into the record header."), title,
                             wxOK | wxICON_INFORMATION | wxCENTRE, this);
            break;
        case SelectionSaveResult::Status::Aborted: break;
        case SelectionSaveResult::Status::Failed:
            wxMessageBox(
                wxString::Format(_("The selection was not saved to %s:\n%s"), path, wxString::FromUTF8(result.error)),
                title, wxOK | wxICON_ERROR | wxCENTRE, this);
            break;
    }
}

void AppFrame::OnExportSelection(wxCommandEvent& /*event*/)
{
    ExportSelection();
}

void AppFrame::ExportSelection()
{
    const qvx::common::FileChoice save(qvx::common::FileChoice::Mode::Save, "");
    // The last file is proposed again only while it still exists and can be used. If it was
    // deleted in the meantime, the proposal goes back to log.csv in the desktop folder.
    if (csvFileName_.empty() || !wxFileExists(csvFileName_) || !save.IsUsable(csvFileName_.utf8_string()))
        csvFileName_ = qvx::common::GetDesktopFolder() + "/log.csv";
    const std::array<std::string, 8> lineNames = LineNamesOf(**Info());
    std::vector<wxString> available;
    for (const std::string& title : GetExportColumnNames(lineNames))
        available.push_back(wxString::FromUTF8(title));
    wxString path;
    std::vector<std::string> columns;
    {
        // Lives in this block only, so the dialog is gone before a progress dialog or an error
        // message comes up.
        qvx::app::wxCSVDialog dialog(this, qvx::app::CsvDialogKind::EventView);
        dialog.SetFileName(csvFileName_);
        dialog.SetAvailableItems(available);
        // With no columns remembered the dialog keeps the export list it starts with.
        if (!exportColumns_.empty()) {
            std::vector<wxString> remembered;
            for (const std::string& title : exportColumns_)
                remembered.push_back(wxString::FromUTF8(title));
            dialog.SetExportItems(remembered);
        }
        // Centred over the frame by the toolkit as it maps the dialog, from
        // where the frame is then: the frame's position as the program knows it
        // lags behind a move by the window manager (the dialog then opened over
        // the old place, often at the top left).
        if (dialog.ShowModal() != wxID_OK)
            return;
        path = dialog.GetFileName();
        for (const wxString& title : dialog.GetExportItems())
            columns.push_back(title.utf8_string());
    }

    int from = 0, to = 0;
    // Unlike a save, an export without a selection goes on: the flag is handed to the export, with
    // both row numbers at 0.
    const bool selected = report_->GetSelection(from, to);
    const auto first = static_cast<std::uint32_t>(std::max(0, std::min(from, to)));
    const auto last = static_cast<std::uint32_t>(std::max(0, std::max(from, to)));
    // Counted in 64 bits with both ends included, so a selection of row 10 alone gives 1.
    const std::uint64_t rows = selected ? std::uint64_t{last} - first + 1 : 0;
    std::unique_ptr<wxProgressDialog> progress;
    SaveProgress report;
    if (rows >= kProgressFrom) {
        progress = std::make_unique<wxProgressDialog>(
            _("Export selected events"), wxString::Format(_("Write %i events to %s..."), static_cast<int>(rows), path),
            100, this, wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME);
        report = [&progress](std::uint64_t done, std::uint64_t total) {
            return progress->Update(static_cast<int>(done * 100 / (total ? total : 1)));
        };
    }
    const CsvExportResult result = qvx::app::eventview::ExportSelection(*Events(), **Info(), selected, first, last,
                                                                        columns, path.utf8_string(), report);
    progress.reset();
    // Leaves before the choices are remembered, so a file that could not be opened does not become
    // the next proposal.
    if (!result.opened) {
        wxMessageBox(_("Cannot open/write file"), _("Error"), wxOK | wxCENTRE | wxICON_ERROR, this);
        return;
    }
    // Remembered as soon as the file could be opened, even if the writing failed afterwards: the
    // next export then starts from the same columns.
    exportColumns_ = columns;
    csvFileName_ = path;
    if (result.status == CsvExportResult::Status::Failed)
        wxMessageBox(
            wxString::Format(_("The CSV file %s was not written:\n%s"), path, wxString::FromUTF8(result.error)),
            _("Error"), wxOK | wxCENTRE | wxICON_ERROR, this);
}

void AppFrame::OnGotoTimeMarker(wxCommandEvent& /*event*/)
{
    // A negative row means that no marker is set, and the command then does nothing.
    if (rows_->GetTimeMarker() >= 0)
        GoToRowAndShow(rows_->GetTimeMarker());
}

void AppFrame::OnOpenGotoDialog(wxCommandEvent& /*event*/)
{
    // The pointer doubles as the sign of an open dialog, so a second command opens no second one.
    // OnGotoClosed clears it.
    if (gotoDialog_)
        return;
    gotoDialog_ = new GotoDialog(this);
    gotoDialog_->Show();
}

void AppFrame::OnGoto(wxGotoEvent& event)
{
    // The event carries either a row number or a time, and -1 in the number selects the time. A
    // number for which AbsoluteTarget gives no row leaves the cursor where it is.
    if (event.number != -1) {
        if (const auto row = AbsoluteTarget(event.number, report_->GetItemCount()))
            GoToRowAndShow(*row);
        return;
    }
    // Looked up as given, without the extra nanosecond of OnGotoTime; a negative time counts as 0.
    const LogEvent found = FindEventAtTime(*Events(), static_cast<std::uint64_t>(event.time < 0 ? 0 : event.time));
    if (found.IsValid())
        GoToRowAndShow(static_cast<int>(found.Number()));
}

void AppFrame::OnGotoRelative(wxGotoEvent& event)
{
    // The step is counted from the event under the cursor. An empty answer leaves the cursor in
    // place.
    if (const auto row = RelativeTarget(GetCursorEvent().Number(), event.number, report_->GetItemCount()))
        GoToRowAndShow(*row);
}

void AppFrame::OnGotoClosed(wxGotoEvent& /*event*/)
{
    if (!gotoDialog_)
        return;
    // Hidden at once, because Destroy deletes a dialog only later, when the event loop is idle.
    // The dialog may still be inside the handler that sent this event.
    gotoDialog_->Hide();
    gotoDialog_->Destroy();
    gotoDialog_ = nullptr;
}

void AppFrame::OnSetTimeMarker(wxCommandEvent& event)
{
    // The event's integer is the row to mark.
    ToggleTimeMarker(event.GetInt());
}

void AppFrame::OnClearTimeMarker(wxCommandEvent& /*event*/)
{
    rows_->ClearTimeMarker();
    report_->Redraw();
}

void AppFrame::OnCursorMoved(wxListEvent& event)
{
    LogEvent cursor;
    if (!GetEvent(static_cast<int>(event.GetIndex()), cursor))
        return;
    LogEvent none;
    // There is one position to publish and no span, so the second event is marked as none.
    none.SetType(qvx::common::EventNone);
    PublishSync(cursor, none, false);
    ShowCursorStatus(cursor);
}

// The two status fields have two layouts. Without a marker they show the cursor's time and the
// selection, if there is one. With a marker they show the marker's time and the offset between
// marker and cursor, and the selection is not shown.
void AppFrame::ShowCursorStatus(const LogEvent& cursor)
{
    LogEvent marker;
    if (rows_->GetTimeMarker() < 0) {
        ShowCursorTime(cursor);
        int from = 0, to = 0;
        if (report_->GetSelection(from, to))
            ShowSelection(std::min(from, to), std::max(from, to));
        else
            statusBar_->SetStatusText(wxString(), 1);
    } else if (GetEvent(rows_->GetTimeMarker(), marker)) {
        ShowCursorTime(marker);
        ShowMarkerOffset(marker, cursor);
    }
}

void AppFrame::OnSyncModeChosen(wxQvxToolbarEvent& event)
{
    SetSyncMode(event.syncNumber);
}

void AppFrame::OnPreviousEqualEvent(wxCommandEvent& /*event*/)
{
    // The answer comes back directly, without a finder and its events. An invalid event means that
    // no match was found, and the cursor stays.
    const LogEvent found = FindPreviousEqualEvent(*Events(), GetCursorEvent());
    if (found.IsValid())
        GoToRowAndShow(static_cast<int>(found.Number()));
}

void AppFrame::OnNextEqualEvent(wxCommandEvent& /*event*/)
{
    const LogEvent found = FindNextEqualEvent(*Events(), GetCursorEvent());
    if (found.IsValid())
        GoToRowAndShow(static_cast<int>(found.Number()));
}

// ---- search ---------------------------------------------------------------

void AppFrame::OnOpenFind(wxCommandEvent& /*event*/)
{
    const wxString rule = wxString::FromUTF8(findRule_);
    if (findDialog_->GetRuleText() != rule) {
        // The last good rule replaces a bad one: its mark and message go with it.
        findDialog_->ClearErrorMark();
        findDialog_->SetMessage(wxString());
    }
    findDialog_->SetRuleText(rule);
    findDialog_->Show();
    findDialog_->Raise();
    // The tool stays disabled while the dialog is open; the dialog's kClose command enables it
    // again.
    EnableTool(kFind, false);
}

void AppFrame::OnFindCommand(wxCommandEvent& event)
{
    switch (event.GetId()) {
        case FindExDialog::kStart: StartSearch(false); break;
        case FindExDialog::kSearchNext: StartSearch(true); break;
        // Both steps share a branch because the dialog keeps track of the current match; the frame
        // only shows it.
        case FindExDialog::kPrev:
        case FindExDialog::kNext: {
            LogEvent match;
            if (findDialog_->GetCurrentMatch(match))
                ShowMatch(match);
            break;
        }
        case FindExDialog::kAbort:
            if (finder_) {
                // Set before the stop is requested, so that OnFinderFinished leaves out the "not
                // found" text. finder_ stays set until that event arrives, and StartSearch refuses
                // a new search until then.
                searchAborted_ = true;
                finder_->RequestStop(); // its finished event follows
            }
            break;
        case FindExDialog::kClose: EnableTool(kFind, true); break;
        default: break;
    }
}

void AppFrame::ShowMatch(const LogEvent& match)
{
    const std::uint64_t count = Events()->Count();
    // Match 250 of 1000 events puts the bar at 25. The product is formed in 64 bits, since row
    // 50000000 times 100 no longer fits into 32.
    findDialog_->SetProgress(count == 0 ? 100 : static_cast<int>(std::uint64_t{match.Number()} * 100 / count));
    GoToRowAndShow(static_cast<int>(match.Number()));
    LogEvent none;
    none.SetType(qvx::common::EventNone);
    PublishSync(match, none, false);
}

// Starts a search from the first row or the cursor, or with next set continues from the last match
// found. The rule is planned before anything is started, so a bad rule changes only the dialog's
// mark and message.
void AppFrame::StartSearch(bool next)
{
    if (finder_)
        return; // one search at a time
    findDialog_->ClearErrorMark();
    findDialog_->SetMessage(wxEmptyString);
    const wxString text = findDialog_->GetRuleText();
    std::array<wxString, 8> names;
    for (int i = 0; i < 8; ++i)
        names[static_cast<std::size_t>(i)] = (*Info())->GetSignalName(i);
    std::optional<SearchPlan> plan;
    RuleError error;
    if (next) {
        LogEvent last;
        // Without an earlier match there is no place to continue from.
        if (!findDialog_->GetLastMatch(last))
            return;
        plan = PlanNext(text, names, last.Number(), nullptr, &error);
    } else {
        const std::uint32_t from = findDialog_->IsFromCursor() ? GetCursorEvent().Number() : 0;
        plan = PlanStart(text, names, from, nullptr, &error);
    }
    // findRule_ is left alone here, so OnOpenFind can bring back the last rule that was accepted.
    if (!plan) {
        findDialog_->MarkError();
        findDialog_->SetMessage(RuleErrorText(error));
        return;
    }
    // Left over from an aborted search, the flag would suppress the "not found" text of this one.
    searchAborted_ = false;
    findRule_ = text.utf8_string();
    // The poster gets a fresh number for its events. If this search is number 7, an event still
    // queued from an earlier one carries a smaller number and is dropped by TakeFinderEvent.
    finder_ = std::make_unique<QvxFinder>(*Events(), std::move(plan->rule), plan->start,
                                          std::make_unique<qvx::app::FinderPoster>(this, ++searchNumber_));
    findDialog_->SetSearching(true);
    finder_->Run();
}

bool AppFrame::TakeFinderEvent(const qvx::app::wxFinderEvent& event)
{
    // The pointer test drops events that arrive when no search is under way; the number drops
    // those of an earlier search while a new one runs.
    return finder_ && event.GetExtraLong() == searchNumber_;
}

void AppFrame::StopSearch()
{
    if (!finder_)
        return;
    // The request has to come before Join, which would otherwise wait until the search ends by
    // itself. The finder is released only after its thread has ended.
    finder_->RequestStop();
    finder_->Join();
    finder_.reset();
    ++searchNumber_; // what it queued before it ended is not this search's
}

void AppFrame::OnFinderProgress(qvx::app::wxFinderEvent& event)
{
    if (TakeFinderEvent(event))
        findDialog_->SetProgress(event.GetPercent());
}

void AppFrame::OnFinderFound(qvx::app::wxFinderEvent& event)
{
    if (!TakeFinderEvent(event))
        return;
    // A match ends the search, and "search next" starts a new finder behind it, which StartSearch
    // allows only once finder_ is empty. A finished event of this search is dropped from here on,
    // so the dialog is reset in this handler.
    StopSearch();
    const LogEvent found = event.GetEvent();
    GoToRowAndShow(static_cast<int>(found.Number()));
    findDialog_->AddMatch(found);
    findDialog_->SetSearching(false);
    LogEvent none;
    none.SetType(qvx::common::EventNone);
    PublishSync(found, none, false);
}

void AppFrame::OnFinderFinished(qvx::app::wxFinderEvent& event)
{
    if (!TakeFinderEvent(event))
        return;
    // Reached only by a search that ended without a match, since OnFinderFound has already moved
    // the number on in the other case.
    StopSearch();
    findDialog_->SetSearching(false);
    findDialog_->SetProgress(100);
    // After an abort part of the record may not have been searched, so nothing is said about a
    // missing match.
    if (!searchAborted_)
        findDialog_->SetMessage(NotFoundText());
}

} // namespace qvx::app::eventview
