/*
 * Builds the data view's window and keeps its page, dump control, scroll bars and stored arguments
 * in step. The page holds the offset and view, the dump control the cells and cursor. New events
 * request a refill, which runs at once if the pace allows it and otherwise on a later tick. Stored
 * arguments are loaded into the settings first and then applied to font, grid and columns. A
 * change of view or sync mode is also written to the startup arguments at once.
 */
#include "views/data/app/AppFrame.h"

#include "libqvxcommon/core/AppConstants.h"
#include "libqvxcommon/core/ArgumentText.h"
#include "libqvxcommon/gui/AppBitmap.h"
#include "viewer/frame/core/ScriptFolder.h"
#include "viewer/frame/gui/QvxToolbar.h"
#include "viewer/frame/gui/SettingsPage.h"
#include "viewer/frame/gui/ViewScripts.h"
#include "viewer/frame/gui/wxProgressStatusBar.h"
#include "viewer/frame/gui/wxScriptSelector.h"
#include "views/data/app/DataViewMenus.h"
#include "views/data/app/FindExDialog.h"
#include "views/data/app/GotoDialog.h"
#include "views/data/app/InspectDialog.h"
#include "views/data/dump/wxDump.h"
#include "views/data/script/ScriptRunner.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace qvx::app::dataview {

using qvx::common::LogEvent;

namespace {

const wxColour kSelectionColour(174, 211, 255);
constexpr int kFirstRows = 16;
// One more than the 16 data columns: the last column is the wide one that SetupColumns sizes
// separately.
constexpr int kFirstColumns = 17;

// Accepts 0, 1 and 2; any other stored number, such as 3 or -1, gives the fallback.
int StoredMode(const ArgumentMap& map, const char* key, int fallback)
{
    const long value = ReadStoredNumber(map, key);
    return value >= 0 && value <= 2 ? static_cast<int>(value) : fallback;
}

} // namespace

AppFrame::AppFrame(ViewStartup* startup, const wxString& title, const wxPoint& pos, const wxSize& size, long style)
    : KeptLook(nullptr, wxID_ANY, startup, title, pos, size, style)
{
    // Without an attached record the frame stays unbuilt: the page needs the events and the record
    // info, and BuildWindow takes the script folder from that info.
    if (!IsAttached())
        return;
    page_ = std::make_unique<DumpPage>(*Events(), *Info()->Get());
    SetIcons(qvx::common::CreateAppIconBundle());
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    regionShader_ = std::make_unique<qvx::common::RegionShader>(*Info(), kSelectionColour, 0.5f);
    BuildWindow();
    dump_->SetGridSize(kFirstRows, kFirstColumns);
    // The page counts data columns and the dump control one more, here 16 and 17. Whoever changes
    // one grid must change the other with it, as ApplySettings does.
    page_->SetGrid(kFirstRows, kFirstColumns - 1);
    page_->SetView(view_);
    SetupScripts();
    Layout();
    SetReady();
    SetHelpTopic("\"Data View\"");
    UpdateCommandStates();
}

AppFrame::~AppFrame()
{
    // Jobs are stopped while the scripts and the frame's members still exist.
    StopJobs();
    TearDownScripts();
}

void AppFrame::BuildWindow()
{
    SetMenuBar(CreateDataViewMenuBar());
    statusBar_ = new wxProgressStatusBar(this, kStatusBar, wxSTB_SIZEGRIP | wxProgressStatusBar::kAbortButton, 100);
    statusBar_->SetFieldsCount(2);
    statusBar_->ShowProgress(false);
    SetStatusBar(statusBar_);

    auto* column = new wxBoxSizer(wxVERTICAL);
    toolbar_ = new QvxToolbar(this, wxID_ANY, kToolbarFlags);
    column->Add(toolbar_, 0, wxEXPAND);

    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableRow(0);
    grid->AddGrowableCol(0);
    dump_ = new wxDump(this, wxID_ANY);
    verticalBar_ = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
    horizontalBar_ = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL);
    grid->Add(dump_, 1, wxEXPAND);
    grid->Add(verticalBar_, 0, wxEXPAND);
    grid->Add(horizontalBar_, 0, wxEXPAND);
    // Fills the corner below the vertical bar, so that the two scroll bars do not overlap.
    grid->Add(10, 10);
    column->Add(grid, 1, wxEXPAND);

    // The script row; the scripts themselves come with their own part of the view.
    auto* scripts = new wxBoxSizer(wxHORIZONTAL);
    scripts->Add(new wxStaticText(this, wxID_ANY, _("Run Lua script")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    scriptSelector_ = new wxScriptSelector(
        this, kScriptChoice,
        ScriptFolder((*Info())->GetDataFolder(), qvx::common::AppConstants::Instance().DataViewName()));
    scripts->Add(scriptSelector_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* edit = new wxButton(this, kNewEditScript, _("New/Edit"));
    auto* output = new wxButton(this, kOpenLuaOutput, _("Open Lua Output"));
    // The long label and the fixed width reserve room for an error message; the button starts
    // hidden.
    auto* status = new wxButton(this, kScriptStatus, _("Error at line: xxxx"), wxDefaultPosition, wxSize(150, -1));
    scripts->Add(edit, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    scripts->Add(output, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    scripts->Add(status, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    for (wxWindow* control :
         {static_cast<wxWindow*>(scriptSelector_), static_cast<wxWindow*>(edit), static_cast<wxWindow*>(output)})
        control->Disable();
    status->Hide();
    column->Add(scripts, 0, wxEXPAND);
    SetSizer(column);
    CreateFindDialog();

    Bind(wxEVT_DUMP_CURSOR, &AppFrame::OnDumpCursor, this);
    Bind(wxEVT_DUMP_CONTEXT, &AppFrame::OnDumpContext, this);
    Bind(wxEVT_DUMP_SIZE, &AppFrame::OnDumpResized, this);
    for (const wxEventTypeTag<wxScrollEvent>& type :
         {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,
          wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
        Bind(type, &AppFrame::OnScroll, this);
    Bind(wxEVT_KEY_DOWN, &AppFrame::OnKeyDown, this);
    Bind(wxEVT_SIZE, &AppFrame::OnSize, this);
    Bind(wxEVT_SETTINGS_MODIFIED, &AppFrame::OnSettingsChanged, this);
    Bind(wxEVT_TOOLBAR_SYNC, &AppFrame::OnSyncModeEvent, this);
    Bind(wxEVT_TOOLBAR_VIEW, &AppFrame::OnViewEvent, this);
    // Binds a range of ids, 100 to 106, to one handler. The region commands below use a range too,
    // so ids between kCopyToRegion and kCopyFrameToRegion also land in OnCopyToRegion.
    Bind(wxEVT_MENU, &AppFrame::OnSelectionMenu, this, 100, 106);
    Bind(wxEVT_MENU, &AppFrame::OnSelectAll, this, kSelectAll);
    Bind(wxEVT_MENU, &AppFrame::OnUnselectAll, this, kUnselectAll);
    Bind(wxEVT_MENU, &AppFrame::OnCopyToRegion, this, kCopyToRegion, kCopyFrameToRegion);
    Bind(wxEVT_MENU, &AppFrame::OnCopy, this, kCopy);
    Bind(wxEVT_MENU, &AppFrame::OnNewWindow, this, kNewWindow);
    Bind(wxEVT_MENU, &AppFrame::OnOpenGotoDialog, this, kGotoAddress);
    Bind(wxEVT_GOTO_ABSOLUTE, &AppFrame::OnGotoAbsolute, this);
    Bind(wxEVT_GOTO_RELATIVE, &AppFrame::OnGotoRelative, this);
    Bind(wxEVT_GOTO_CLOSED, &AppFrame::OnCloseGotoDialog, this);
    Bind(wxEVT_MENU, &AppFrame::OnOpenInspector, this, kInspect);
    Bind(wxEVT_MENU, &AppFrame::OnCloseInspector, this, kInspectorClosed);
    Bind(wxEVT_MENU, &AppFrame::OnShowRegionDialog, this, kShowRegions);
    Bind(wxEVT_MENU, &AppFrame::OnSettings, this, kSettings);
    Bind(wxEVT_MENU, &AppFrame::OnAbout, this, kAbout);
    Bind(wxEVT_MENU, &AppFrame::OnProgressStop, this, kStatusBar);
    Bind(wxEVT_MENU, &AppFrame::OnSaveSelection, this, kSaveSelection);
    Bind(wxEVT_MENU, &AppFrame::OnExportCsv, this, kExportCsv);
    // Thread events are queued and handled on the main thread, so the handler may touch the
    // controls.
    Bind(wxEVT_THREAD, &AppFrame::OnJobMessage, this, kJobMessage);
    Bind(wxEVT_CLOSE_WINDOW, &AppFrame::OnCloseWindow, this);
}

void AppFrame::OnTick(bool)
{
    if (redrawRequested_) {
        // Cleared before the refresh, so that a request made during it is kept for the next tick.
        redrawRequested_ = false;
        RefreshDump();
    }
    // Catches up on events that came while the pace held the refill back; without it the last ones
    // would stay unseen until more arrive.
    RefillWhenDue();
    if (statusPace_.TakeDue(RefillPace::Clock::now()))
        UpdateStatus();
    if (runner_)
        CheckScriptFile();
}

void AppFrame::OnInfoChanged()
{
    // The first change belongs to the record the view was started with, so the stored offset and
    // cursor apply. Later ones start at offset 0. Negative stored values become 0, and the cursor
    // is held to INT_MAX because a long can be wider than an int.
    if (firstInfoChange_) {
        firstInfoChange_ = false;
        const ArgumentMap& map = Startup()->arguments;
        page_->SetOffset(static_cast<std::uint32_t>(std::max<long>(0, ReadStoredNumber(map, "-o"))));
        dump_->SetCursorIndex(static_cast<int>(std::clamp<long>(ReadStoredNumber(map, "-i"), 0, INT_MAX)));
    } else {
        page_->SetOffset(0);
    }
    page_->ForgetStart();
    selection_.Clear();
    // Comes after the selection is cleared, since the command states are worked out from it.
    UpdateCommandStates();
    // A new record is shown at once, whatever the pace of new events.
    RefreshDump();
    UpdateScrollBars();
}

void AppFrame::OnNewEvents()
{
    // Just notes that a refill is wanted. A burst of events therefore costs few repaints, and
    // OnTick picks up what is not due yet.
    refillPace_.Request();
    RefillWhenDue();
}

void AppFrame::RefillWhenDue()
{
    if (!refillPace_.TakeDue(RefillPace::Clock::now()))
        return;
    // While following the record the status bar (painted at once on every
    // change) shows the cursor's byte a few times a second, not every refill.
    following_ = true;
    RefreshDump();
    following_ = false;
    UpdateScrollBars();
}

void AppFrame::OnDisplayRefresh()
{
    RefreshDump();
}

void AppFrame::OnViewSettingsChanged()
{
    UpdateInspector(GetCursorEvent());
}

void AppFrame::UpdateTitle()
{
    SetTitleText(_("Data Monitor"), true);
}

// Stores the mode without moving the page, so that LoadArguments and LeaveAutoMode can use it too.
// ChangeSyncMode adds the jump to the end.
void AppFrame::SetSyncMode(int mode)
{
    syncMode_ = mode;
    Startup()->arguments.SetNumber("-s", mode);
}

// Sets the view in the page and the arguments but does not repaint: callers refresh the dump and
// scroll bars when they are ready.
void AppFrame::SetView(int view)
{
    view_ = view;
    page_->SetView(view);
    // An open find dialog searches the view shown now.
    if (findDialog_ != nullptr)
        findDialog_->SetViewMode(view);
    Startup()->arguments.SetNumber("-m", view);
}

void AppFrame::ChangeSyncMode(int mode)
{
    SetSyncMode(mode);
    if (mode == kSyncAuto) {
        // Moves the page first, then fills the cells and places the thumb from the new offset. The
        // other modes leave the page where it is.
        page_->ShowEnd();
        FillDump();
        UpdateThumb();
    }
}

void AppFrame::ChangeView(int view)
{
    SetView(view);
    // In auto mode the other view's newest byte is on the bottom row at once,
    // wherever the offset of the previous view puts it.
    if (syncMode_ == kSyncAuto)
        page_->ShowEnd();
    RefreshDump();
    UpdateScrollBars();
}

void AppFrame::OnSyncModeEvent(wxQvxToolbarEvent& event)
{
    ChangeSyncMode(event.syncNumber);
}

void AppFrame::OnViewEvent(wxQvxToolbarEvent& event)
{
    ChangeView(event.viewNumber);
}

void AppFrame::LeaveAutoMode()
{
    if (syncMode_ != kSyncAuto)
        return;
    SetSyncMode(kSyncLock);
    // This change does not come from the toolbar, so its buttons must be told.
    toolbar_->SetModes(syncMode_, view_);
}

// A step back in auto mode switches to lock; a step forward leaves the mode alone.
void AppFrame::MovedBack(bool back)
{
    if (back)
        LeaveAutoMode();
}

// Counterpart of LoadArguments: both must use the same keys. The font description is encoded here
// and decoded there. The script is stored only when one is loaded, so otherwise "-t" keeps what
// the map held.
void AppFrame::SaveArguments(ArgumentMap& map)
{
    QvxFrame::SaveArguments(map);
    map.SetNumber("-s", syncMode_);
    map.SetNumber("-m", view_);
    SaveDumpOptions(settings_, map);
    map.SetNumber("-o", page_->Offset());
    map.SetNumber("-i", dump_->GetCursorIndex());
    map.Set("--font=",
            wxString::FromUTF8(
                qvx::common::EncodeArgumentValue(settings_.fonts.GetFont().GetNativeFontInfoDesc().utf8_string())));
    map.SetNumber("--system-font=", settings_.fonts.GetUseSystemFont() ? 1 : 0);
    if (!loadedScript_.empty())
        map.Set("-t", loadedScript_);
}

void AppFrame::LoadArguments(ArgumentMap& map)
{
    QvxFrame::LoadArguments(map);
    SetSyncMode(StoredMode(map, "-s", kSyncAuto));
    SetView(StoredMode(map, "-m", 0));
    LoadDumpOptions(map, settings_);
    long systemFont = 0;
    // A missing or unreadable number leaves the present setting as it is.
    if (map.Get("--system-font=").ToLong(&systemFont))
        settings_.fonts.SetUseSystemFont(systemFont > 0);
    const wxString fontText = map.Get("--font=");
    if (!fontText.empty()) {
        wxFont font;
        // The font is replaced only if the description can be parsed and gives a usable font;
        // otherwise the present one stays.
        if (font.SetNativeFontInfo(wxString::FromUTF8(qvx::common::DecodeArgumentValue(fontText.utf8_string()))) &&
            font.IsOk())
            settings_.fonts.SetFont(font);
    }
    page_->SetOffset(static_cast<std::uint32_t>(std::max<long>(0, ReadStoredNumber(map, "-o"))));
    const int cursor = static_cast<int>(std::clamp<long>(ReadStoredNumber(map, "-i"), 0, INT_MAX));
    toolbar_->SetModes(syncMode_, view_);
    // Needs the font and column settings read above. The stored cursor is set after it, because
    // SetupColumns moves the cursor to the first cell and ApplySettings restores just the position
    // from before the call.
    ApplySettings();
    dump_->SetCursorIndex(cursor);
    RefreshDump();
    UpdateScrollBars();
}

void AppFrame::ApplySettings()
{
    // Kept aside because SetupColumns resets the cursor.
    const int cursor = dump_->GetCursorIndex();
    // The font comes before SetupColumns, which measures characters in it to find the widths.
    dump_->SetDisplayFont(settings_.fonts.GetEffectiveFont());
    dump_->SetGridSize(dump_->GetRows(), settings_.columns + 1);
    page_->SetGrid(dump_->GetRows(), settings_.columns);
    SetupColumns();
    FillDump();
    Layout();
    dump_->SetCursorIndex(cursor);
    RefreshDump();
    UpdateScrollBars();
}

void AppFrame::SetupColumns()
{
    // Widths follow the font. If "M" is 10 pixels wide, a cell gets 4 * 10 + 8 = 48, and with 16
    // columns the text column gets 16 * 10 + 4 = 164. A "0" of 7 pixels gives a row header of (7 +
    // 1) * 9 = 72.
    const int m = dump_->GetCharExtent("M").x;
    // Four characters ("Gap>", "XOFF") and the cell's margins.
    dump_->SetCellWidth(4 * m + 8, true);
    // Columns count from 0, so index settings_.columns is the one after the data columns.
    dump_->SetColumnWidth(settings_.columns, settings_.columns * m + 4);
    const int zero = dump_->GetCharExtent("0").x;
    dump_->SetHeaderSize(wxDump::RowHeaders, (zero + 1) * 9);
    dump_->LayoutCells();
    dump_->SetCursorCell(0, 0);
}

void AppFrame::OnSettingsChanged(wxCommandEvent&)
{
    ApplySettings();
}

void AppFrame::EnableTool(int id, bool enable)
{
    // An id without a window is passed over.
    if (wxWindow* tool = FindWindow(id))
        tool->Enable(enable);
}

void AppFrame::UpdateCommandStates()
{
    // Copy, save and export need a complete selection and share the status
    // bar's gauge: one of them at a time. The region commands do nothing
    // without a selection.
    const bool complete = selection_.IsComplete();
    // Busy means a copy is running or a worker exists. With a complete selection the region
    // commands then stay enabled while copy, save and export are greyed out. Call this after each
    // change of the selection or of a job, as the menu does not follow by itself.
    const bool idle = !copying_ && !worker_;
    if (wxMenuBar* bar = GetMenuBar()) {
        bar->Enable(kCopy, complete && idle);
        bar->Enable(kSaveSelection, complete && idle);
        bar->Enable(kExportCsv, complete && idle);
        bar->Enable(kFind, true);
        bar->Enable(kCopyToRegion, complete);
        bar->Enable(kCopyFrameToRegion, complete);
    }
}

} // namespace qvx::app::dataview
