// The protocol view's frame: its windows, the update-cycle hooks (feeding, follow,
// sync) and its state as arguments.
#include "views/protocol/gui/ProtocolFrame.h"

#include "libqvxcommon/core/AppConstants.h"
#include "libqvxcommon/core/ArgumentText.h"
#include "libqvxcommon/gui/AppBitmap.h"
#include "viewer/frame/core/EventNavigator.h"
#include "viewer/frame/core/ScriptFolder.h"
#include "viewer/frame/gui/AppLogWindow.h"
#include "viewer/frame/gui/FileDropTarget.h"
#include "viewer/frame/gui/LuaLogSink.h"
#include "viewer/frame/gui/QvxToolbar.h"
#include "viewer/frame/gui/SettingsPage.h"
#include "viewer/frame/gui/ViewScripts.h"
#include "viewer/frame/gui/wxProgressStatusBar.h"
#include "viewer/lua/LuaDebugOutput.h"
#include "viewer/lua/RecordValueSource.h"
#include "views/protocol/core/EventSource.h"
#include "views/protocol/core/LuaProtocolModules.h"
#include "views/protocol/core/Telegram.h"
#include "views/protocol/core/TelegramSplitter.h"
#include "views/protocol/core/WidgetStore.h"
#include "views/protocol/gui/ProtocolDialogs.h"
#include "views/protocol/gui/ProtocolMenus.h"
#include "views/protocol/gui/wxProtocolSelector.h"
#include "views/protocol/gui/wxTelegramWindow.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

namespace qvx::protocol {

using qvx::app::ArgumentMap;

const char* const ProtocolFrame::kDefaultTemplate = "ChangeDirWithSimpleHex";

// Builds the frame in dependency order: the event source, the splitter that reads from it, then
// the windows that show the splitter's sequences. Arguments and module paths are applied next, and
// the template is loaded last because it needs all of these. When the base is not attached, the
// constructor returns early and splitter_ stays null, which is the state OnNewEvents tests for.
ProtocolFrame::ProtocolFrame(qvx::app::ViewStartup* startup, const wxString& title, const wxPoint& pos,
                             const wxSize& size, long style)
    : KeptLook(nullptr, wxID_ANY, startup, title, pos, size, style)
{
    if (!IsAttached())
        return;
    SetIcons(qvx::common::CreateAppIconBundle());
    qvx::app::LuaSetSharedInfo(Info());
    events_ = std::make_unique<SharedArrayEventSource>(*Events());
    splitter_ = std::make_unique<TelegramSplitter>(*events_);
    splitter_->OnScriptError([this](const std::string& text) { ShowScriptError(text); });
    scripts_ = std::make_unique<qvx::app::ViewScripts>(*this, qvx::common::AppConstants::Instance().ProtocolViewName());
    BuildWindow();
    BindCommands();

    const wxString background = Startup()->arguments.Get("-b");
    if (!background.empty())
        telegrams_->SetBackgroundColour(wxColour(background));
    // A new view shows the fixed-width system font, so the hex columns line up.
    telegrams_->SetFont(settings_.fonts.GetEffectiveFont());
    // Read back from the window instead of taken from the argument, so that settings_ holds the
    // colour in use even when "-b" is absent. SaveArguments later writes this value.
    settings_.background = telegrams_->GetBackgroundColour();
    settings_.prefix = static_cast<int>(Startup()->arguments.GetNumber("-p", 0));
    telegrams_->SetPrefix(settings_.prefix);

    // Both users of the template's Lua code, the renderer and the splitter, get the same module
    // path, and they get it before LoadTemplate is called below.
    const std::string modulePath = GetLuaModulePath().utf8_string();
    renderer_.SetModulePath(modulePath);
    splitter_->SetModulePath(modulePath);

    // The output window exists before the template first runs, so nothing it prints
    // at its start is lost.
    SetupLuaOutput();
    const wxString requested = Startup()->arguments.Get("-t");
    if (requested.empty() || !LoadTemplate(requested)) {
        // A template the view was started with and cannot read: the default
        // takes its place, and the user is told why.
        if (!requested.empty())
            ReportUnreadTemplate(requested);
        LoadTemplate(kDefaultTemplate);
    }

    // Starts the first splitting through the same path a new record takes: reset, run the template
    // from its start, feed the events.
    OnInfoChanged();
    SetReady();
    SetHelpTopic("\"Protocol View\"");
}

// The export is stopped before any member goes away. luaLog_ is non-null only after SetupLuaOutput
// has acquired the log window, so a frame whose constructor returned early releases nothing, and
// Acquire and Release stay paired.
ProtocolFrame::~ProtocolFrame()
{
    export_.Stop();
    if (luaLog_ != nullptr) {
        luaLog_ = nullptr;
        qvx::app::AppLogWindow::Release();
    }
}

// Needs events_, splitter_ and renderer_ to exist, since the telegram window is constructed with
// all three. The closing ShowScriptError call comes after errorButton_ has been created.
void ProtocolFrame::BuildWindow()
{
    SetMenuBar(CreateProtocolViewMenuBar());
    statusBar_ = new qvx::app::wxProgressStatusBar(this, kAbortExport, 20 | qvx::app::wxProgressStatusBar::kAbortButton, 200);
    // Negative widths are shares of the free space: of 900 pixels the first field gets 300 and the
    // second 600. Field 0 carries the telegram position.
    const int widths[] = {-1, -2};
    statusBar_->SetFieldsCount(2, widths);
    statusBar_->ShowProgress(false);
    SetStatusBar(statusBar_);

    auto* column = new wxBoxSizer(wxVERTICAL);
    toolbar_ = new qvx::app::QvxToolbar(this, wxID_ANY, kToolbarFlags);
    toolbar_->AddSpace(8);
    toolbar_->AddTool(new wxStaticText(toolbar_, wxID_ANY, _("Filter")));
    toolbar_->AddSpace(4);
    filterBox_ = new wxComboBox(toolbar_, kFilterChoice, wxEmptyString, wxDefaultPosition, wxSize(160, -1), 0, nullptr,
                                wxTE_PROCESS_ENTER);
    toolbar_->AddTool(filterBox_);
    column->Add(toolbar_, 0, wxEXPAND);

    panel_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    auto* rows = new wxBoxSizer(wxVERTICAL);
    telegrams_ = new wxTelegramWindow(panel_, wxID_ANY, *events_, Info(), splitter_->Sequences(), renderer_);
    SetDropTarget(new qvx::app::FileDropTarget(telegrams_));
    rows->Add(telegrams_, 1, wxEXPAND);
    rows->Add(10, 10);

    auto* controls = new wxBoxSizer(wxHORIZONTAL);
    controls->Add(
        new wxStaticText(panel_, wxID_ANY, _("Protocol template"), wxDefaultPosition, wxDefaultSize, 0, "staticText"),
        0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    selector_ = new wxProtocolSelector(
        panel_, kTemplateChoice,
        qvx::app::ScriptFolder((*Info())->GetDataFolder(), qvx::common::AppConstants::Instance().ProtocolViewName()));
    selector_->SetMinSize(wxSize(220, -1));
    controls->Add(selector_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    controls->Add(new wxButton(panel_, kEditTemplate, _("New/Edit"), wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, "button"),
                  0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    controls->Add(new wxButton(panel_, kTemplateSetup, "Setup", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                               "button"),
                  0, wxALIGN_CENTER_VERTICAL);
    errorButton_ = new wxButton(panel_, kScriptError, _("Error at line: xxxx"), wxDefaultPosition, wxSize(150, -1), 0,
                                wxDefaultValidator, "button");
    errorButton_->Disable();
    controls->Add(errorButton_, 0, wxEXPAND | wxALL, 8);
    rows->Add(controls, 0, wxEXPAND);
    panel_->SetSizer(rows);

    column->Add(panel_, 1, wxEXPAND);
    SetSizer(column);
    SetMinSize(wxSize(700, 480));
    ShowScriptError("");
}

void ProtocolFrame::BindCommands()
{
    // A backlog (a long record opened, a fast line) is fed cycle after cycle while the
    // window is idle: fed one budget a tick, it got about a third of a core.
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        // Skip lets the other idle handlers see the event too. RequestMore asks wx for a further
        // idle event even when no input arrives, so the cycle keeps turning while backlog_ is set
        // and rests once OnNewEvents clears it.
        event.Skip();
        if (backlog_)
            event.RequestMore();
    });
    Bind(wxEVT_MENU, &ProtocolFrame::OnDropCommand, this, qvx::app::FileDropTarget::kDropCommand);
    Bind(wxEVT_COMBOBOX, &ProtocolFrame::OnTemplateChosen, this, kTemplateChoice);
    Bind(wxEVT_BUTTON, &ProtocolFrame::OnTemplateSetup, this, kTemplateSetup);
    Bind(wxEVT_BUTTON, &ProtocolFrame::OnEditTemplate, this, kEditTemplate);
    Bind(wxEVT_BUTTON, &ProtocolFrame::OnShowScriptError, this, kScriptError);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            if (luaLog_ != nullptr)
                luaLog_->Show();
        },
        kLuaDebugOutput);
    Bind(wxEVT_MENU, &ProtocolFrame::OnExport, this, kExport);
    Bind(wxEVT_UPDATE_UI, &ProtocolFrame::OnUpdateExport, this, kExport);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { telegrams_->SelectAll(); }, kSelectAll);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { telegrams_->Unselect(); }, kUnselectAll);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnInfoChanged(); }, kRefreshView);
    Bind(wxEVT_MENU, &ProtocolFrame::OnNewWindow, this, kNewWindow);
    Bind(wxEVT_MENU, &ProtocolFrame::OnGoto, this, kGoto);
    Bind(wxEVT_MENU, &ProtocolFrame::OnCopyToRegion, this, kCopyToRegion);
    // The telegram window's own event and the menu command above share one handler, so both ways
    // of copying to a region behave alike.
    Bind(wxEVT_TELEGRAM_TO_REGION, &ProtocolFrame::OnCopyToRegion, this);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ShowRegionDialog(); }, kShowRegions);
    Bind(wxEVT_MENU, &ProtocolFrame::OnConfigure, this, kConfigure);
    Bind(wxEVT_MENU, &ProtocolFrame::OnAbout, this, kAbout);
    Bind(wxEVT_TELEGRAM_SELECTED, &ProtocolFrame::OnTelegramSelected, this);
    Bind(wxEVT_TELEGRAM_ERROR, &ProtocolFrame::OnTelegramError, this);
    Bind(wxEVT_MENU, &ProtocolFrame::OnAbortExport, this, kAbortExport);
    Bind(wxEVT_THREAD, &ProtocolFrame::OnExportReport, this);
    Bind(wxEVT_TEXT_ENTER, &ProtocolFrame::OnFilterChosen, this, kFilterChoice);
    Bind(wxEVT_COMBOBOX, &ProtocolFrame::OnFilterChosen, this, kFilterChoice);
    Bind(qvx::app::wxEVT_TOOLBAR_SYNC, &ProtocolFrame::OnSyncModeEvent, this);
    Bind(qvx::app::wxEVT_TOOLBAR_VIEW, &ProtocolFrame::OnViewEvent, this);
    Bind(qvx::app::wxEVT_SETTINGS_MODIFIED, &ProtocolFrame::OnSettingsModified, this);
    Bind(EVT_LUA_DIALOG, &ProtocolFrame::OnLuaDialog, this);
}

// Acquires the log window, which the destructor releases. A frame can hold only one status bar, so
// one is created only when the log frame has none yet.
void ProtocolFrame::SetupLuaOutput()
{
    luaLog_ = qvx::app::AppLogWindow::Acquire(_("Lua debug output"));
    qvx::app::LuaLogSink::Install();
    if (wxFrame* logFrame = luaLog_->GetFrame()) {
        if (logFrame->GetStatusBar() == nullptr)
            logFrame->CreateStatusBar();
        logFrame->SetStatusText(_("For Lua output use: debug.print(arg1,arg2,...)"));
    }
}

// Drops everything derived from the old splitting together: the splitter's state, the window's
// rows, the index and the count last seen. Leaving one out would let it refer to telegrams that no
// longer exist. It feeds nothing itself; OnNewEvents fills the new list.
void ProtocolFrame::ResetSplitting()
{
    splitter_->ResetSplitting();
    telegrams_->ForgetRows();
    // A re-split is the user's or a new record's: shown at once.
    pacer_.Changed(true);
    // The field that follows the end names the new list's last telegram at once; the
    // field of a view that does not follow stays as the user left it.
    statusPacer_ = RepaintPacer{kStatusInterval};
    index_.Clear();
    lastSeenCount_ = 0;
    ShowScriptError("");
    UpdateLuaSettingsPath();
}

// Also serves the refresh command. With no template selected, or its file gone, the template is
// not loaded again, but the events are still split anew by the OnNewEvents call at the end.
void ProtocolFrame::OnInfoChanged()
{
    ResetSplitting();
    // The template runs again from its start for the new record; its split function
    // is the one loaded, so this load never restarts the splitting itself.
    const wxString name = GetSelectedTemplate();
    if (!name.empty() && wxFileExists(BuildTemplatePath(name))) {
        // Tells LoadTemplate that this load belongs to a reset already under way. The flag must be
        // cleared straight afterwards, or a later load by the user would be taken for the same
        // case.
        loading_ = true;
        LoadTemplate(name);
        loading_ = false;
    }
    OnNewEvents();
}

// Feeds the splitter one budget's worth of events, brings the index up to date and asks for a
// repaint. A feed position beyond the event count, such as 500 when only 200 events remain, means
// the record shrank, and splitting starts over.
void ProtocolFrame::OnNewEvents()
{
    if (!splitter_)
        return;
    // The record file was cut short under the view: the telegrams are cut
    // again from the events that are left.
    if (splitter_->FeedPosition() > Events()->Count())
        ResetSplitting();
    // Position 0 means that no event has been fed yet, so the line state at the start of the
    // record is handed over before the first one.
    if (splitter_->FeedPosition() == 0)
        splitter_->SetInitialLineState((*Info())->GetInitialLineState());
    splitter_->SetViewMask(viewMask_);
    // When the budget runs out before the events do, fed.more is true: backlog_ keeps the idle
    // events coming and RequestRefresh asks for another cycle. The telegrams cut so far are shown
    // meanwhile.
    const BudgetedFeed fed = FeedWithinBudget(*splitter_, budget_);
    index_.Sync(splitter_->Sequences(), *events_);
    backlog_ = fed.more;
    if (fed.more)
        RequestRefresh();
    pacer_.Changed();
    ShowNewTelegrams();
}

void ProtocolFrame::ShowNewTelegrams()
{
    // A repaint that is not yet due is only put off: the pacer keeps it pending and OnTick calls
    // this method again.
    if (!pacer_.Due(RepaintPacer::Clock::now()))
        return;
    lastSeenCount_ = splitter_->Sequences().entries.size();
    if (syncMode_ == 1) {
        // Marks selections made by following the end, so that OnTelegramSelected can tell them
        // from the user's. This works only for selection events handled before FollowEnd returns.
        following_ = true;
        telegrams_->FollowEnd();
        following_ = false;
    } else {
        telegrams_->Update();
    }
    // A re-split (another template, filter or view; a template that fails) may
    // have shortened or emptied the list under the status bar's field. Following,
    // the window's last telegram sets it (OnTelegramSelected), unless there is none.
    if (syncMode_ != 1 || splitter_->Sequences().entries.empty())
        FollowTelegramStatus();
}

// Catches up on what the pacers held back, so the last telegrams of a burst appear even if no
// further event arrives. A count that differs from lastSeenCount_ while following also triggers a
// repaint.
void ProtocolFrame::OnTick(bool)
{
    const std::size_t count = splitter_->Sequences().entries.size();
    if (syncMode_ == 1 && count != lastSeenCount_)
        pacer_.Changed();
    // What a cycle fed while the pacers held it back.
    if (pacer_.Pending())
        ShowNewTelegrams();
    // A negative current row is raised to 0 before the cast, because -1 as std::size_t would
    // become the largest possible row number.
    if (syncMode_ == 1 && statusPacer_.Pending() && statusPacer_.Due(RepaintPacer::Clock::now()))
        ShowTelegramStatus(static_cast<std::size_t>(std::max(telegrams_->CurrentRow(), 0)));
    CheckTemplateFile();
}

void ProtocolFrame::OnDisplayRefresh()
{
    telegrams_->UpdateRegions();
}

void ProtocolFrame::UpdateTitle()
{
    SetTitleText("Davevera Zazidur", true);
}

// Only events of type 0 and 1 are looked up; for others there is no row. The index is synchronised
// first, because the list may have grown since the last call.
std::optional<std::size_t> ProtocolFrame::FindTelegram(const qvx::common::LogEvent& e)
{
    if (e.Type() > 1)
        return std::nullopt;
    index_.Sync(splitter_->Sequences(), *events_);
    return index_.Find(splitter_->Sequences(), e.Type(), e.Number());
}

// Finds the event by time, then the telegram that holds it. If the event's type is above 1, the
// search moves on by one event only; should that one not lead to a telegram either, the result is
// false and the window stays where it is.
bool ProtocolFrame::GotoTelegramAt(std::uint64_t ns)
{
    qvx::app::EventNavigator navigator(Events(), viewMask_, Info()->Get());
    qvx::common::LogEvent e = navigator.FindByTime(ns, viewMask_);
    if (e.Type() > 1)
        e = navigator.FindNext();
    const std::optional<std::size_t> row = FindTelegram(e);
    if (!row)
        return false;
    telegrams_->GoToRow(static_cast<int>(*row));
    ShowTelegramStatus(*row);
    return true;
}

// Telegram numbers start at 1 and rows at 0: with 10 telegrams, number 5 goes to row 4, while 0,
// negative numbers and 11 are ignored.
void ProtocolFrame::GotoTelegramNumber(std::int64_t number)
{
    const auto count = static_cast<std::int64_t>(splitter_->Sequences().entries.size());
    if (number <= 0 || number > count)
        return;
    telegrams_->GoToRow(static_cast<int>(number - 1));
    ShowTelegramStatus(static_cast<std::size_t>(number - 1));
}

// Only the start of the other view's selection counts; its end is ignored.
void ProtocolFrame::OnSyncSelection(const qvx::common::LogEvent& first, const qvx::common::LogEvent&)
{
    OnGotoTime(static_cast<std::int64_t>(first.Timestamp()));
}

// Acts only in sync mode 2. Negative times are turned away before the cast to unsigned, where -2
// would become an enormous time. The search uses the nanosecond after the given one, so 1000 is
// looked up as 1001.
void ProtocolFrame::OnGotoTime(const std::int64_t& ns)
{
    if (syncMode_ != 2 || ns < 0)
        return;
    GotoTelegramAt(static_cast<std::uint64_t>(ns) + 1);
}

void ProtocolFrame::ShowTelegramStatus(std::size_t row)
{
    const wxString text = status_.Show(static_cast<int>(row), telegrams_->SelectionAnchor(),
                                       telegrams_->SelectionEnd(), splitter_->Sequences().entries.size());
    // A status text set lays out and paints the bar at once: only a new one.
    if (GetStatusBar() == nullptr || GetStatusBar()->GetStatusText(0) != text)
        SetStatusText(text, 0);
}

// Unlike ShowTelegramStatus, this may get no text back, and the field then keeps what it shows.
void ProtocolFrame::FollowTelegramStatus()
{
    const std::optional<wxString> text = status_.Follow(telegrams_->CurrentRow(), telegrams_->SelectionAnchor(),
                                                        telegrams_->SelectionEnd(), splitter_->Sequences().entries.size());
    if (text)
        SetStatusText(*text, 0);
}

// Updates the status field, then tells the other views which events the telegram spans. A negative
// row from the event turns into a huge unsigned number and is rejected by the bounds check like
// any row past the end.
void ProtocolFrame::OnTelegramSelected(wxCommandEvent& event)
{
    const auto row = static_cast<std::size_t>(event.GetInt());
    const SequenceList& list = splitter_->Sequences();
    if (row >= list.entries.size())
        return;
    // While following, selections can come faster than the field is worth repainting, so they are
    // paced, and OnTick shows one that was held back. A selection by the user is shown at once.
    if (following_) {
        statusPacer_.Changed();
        if (statusPacer_.Due(RepaintPacer::Clock::now()))
            ShowTelegramStatus(row);
    } else {
        ShowTelegramStatus(row);
    }
    // The telegram is built from the entry's first and last event and numbered from 1, so row 0
    // becomes telegram 1.
    const Telegram telegram(*events_, list.entries[row].first, list.entries[row].last,
                            static_cast<std::int32_t>(row + 1), (*Info())->GetCharacterTime());
    if (telegram.Size() == 0)
        return;
    // The event numbers identify what was published. If the last telegram grows from events 10 to
    // 14 into 10 to 15, the pair differs and is sent again; an unchanged pair is dropped only
    // while following, so a user's click is still published.
    const std::pair<std::uint32_t, std::uint32_t> pair{telegram.FirstEvent().Number(), telegram.LastEvent().Number()};
    // Following the end, the same telegram again tells the other views nothing new.
    if (following_ && pair == published_)
        return;
    published_ = pair;
    PublishSync(telegram.FirstEvent(), telegram.LastEvent(), false);
}

void ProtocolFrame::OnTelegramError(wxCommandEvent& event)
{
    ShowScriptError(event.GetString().utf8_string());
}

// Settings and arguments.

void ProtocolFrame::FontRule()
{
    // A size changed in the telegram window (Ctrl and the wheel or +/-) becomes the user font.
    const wxFont shown = telegrams_->GetFont();
    // Only the point size is compared. With an effective font of 10 points and a window at 12, the
    // window's font becomes the user font and the system font is switched off.
    if (shown.GetPointSize() != settings_.fonts.GetEffectiveFont().GetPointSize()) {
        settings_.fonts.SetUseSystemFont(false);
        settings_.fonts.SetFont(shown);
    }
}

void ProtocolFrame::SaveArguments(ArgumentMap& map)
{
    QvxFrame::SaveArguments(map);
    const wxColour bg = settings_.background;
    // Two hex digits for each channel, so red 255, green 128, blue 0 is saved as #FF8000, a form
    // wxColour can parse again in LoadArguments.
    map.Set("-b", wxString::Format("#%02X%02X%02X", bg.Red(), bg.Green(), bg.Blue()));
    map.SetNumber("--bold-box-title=", settings_.boldCaptions ? 1 : 0);
    map.SetNumber("-p", telegrams_->GetPrefix());
    map.SetNumber("-s", syncMode_);
    map.SetNumber("-m", viewMask_);
    if (!loadedTemplate_.empty())
        map.Set("-t", loadedTemplate_);
    // Has to run before the two font arguments are written, or a size changed in the window would
    // be missing from them.
    FontRule();
    map.Set("--font=",
            wxString::FromUTF8(
                qvx::common::EncodeArgumentValue(settings_.fonts.GetFont().GetNativeFontInfoDesc().utf8_string())));
    map.SetNumber("--system-font=", settings_.fonts.GetUseSystemFont() ? 1 : 0);
}

// Restores what SaveArguments wrote. A missing or unreadable value mostly leaves the present
// setting alone, because ToLong fails on empty text; the view mask and the sync mode fall back to
// 0 instead.
void ProtocolFrame::LoadArguments(ArgumentMap& map)
{
    QvxFrame::LoadArguments(map);
    long number = 0;
    if (map.Get("--bold-box-title=").ToLong(&number))
        settings_.boldCaptions = number > 0;
    const wxString colour = map.Get("-b");
    if (!colour.empty() && wxColour(colour).IsOk())
        settings_.background = wxColour(colour);
    const long mask = map.GetNumber("-m", 0);
    // Only 0 to 2 are accepted, so a saved 5 gives 0. The sync mode below follows the same rule,
    // and SetModes then brings the toolbar into line with both.
    viewMask_ = mask >= 0 && mask <= 2 ? static_cast<int>(mask) : 0;
    const long sync = map.GetNumber("-s", 0);
    syncMode_ = sync >= 0 && sync <= 2 ? static_cast<int>(sync) : 0;
    toolbar_->SetModes(syncMode_, viewMask_);
    if (map.Get("--system-font=").ToLong(&number))
        settings_.fonts.SetUseSystemFont(number > 0);
    const wxString fontText = map.Get("--font=");
    if (!fontText.empty()) {
        wxFont font;
        if (font.SetNativeFontInfo(wxString::FromUTF8(qvx::common::DecodeArgumentValue(fontText.utf8_string()))))
            settings_.fonts.SetFont(font);
    }
    settings_.prefix = static_cast<int>(map.GetNumber("-p", settings_.prefix));
    // The values read so far reach the telegram window only here, so this call has to follow all
    // of them.
    ApplySettings();
    // The constructor split with the default view; another one starts again.
    if (splitter_->ViewMask() != viewMask_) {
        ResetSplitting();
        OnNewEvents();
    }
}

// Copies settings_ to the telegram window and redraws it. It does not split the record again, so
// it can run for each change made in the open settings dialog.
void ProtocolFrame::ApplySettings()
{
    telegrams_->SetFont(settings_.fonts.GetEffectiveFont());
    telegrams_->SetTitleWeight(settings_.boldCaptions ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
    telegrams_->SetPrefix(settings_.prefix);
    telegrams_->SetBackgroundColour(settings_.background);
    telegrams_->SetLegacyMode(settings_.legacy);
    telegrams_->Update();
}

// The mode is also written to the startup arguments. Mode 1 jumps to the end at once; following_
// is not set here, so a selection this causes is treated like the user's and published even if the
// telegram is unchanged.
void ProtocolFrame::ChangeSyncMode(int mode)
{
    syncMode_ = mode;
    Startup()->arguments.SetNumber("-s", mode);
    if (mode == 1)
        telegrams_->FollowEnd();
}

// Telegrams already cut under the old mask cannot be kept, so splitting starts over. OnNewEvents
// hands the new mask to the splitter before it feeds the first event.
void ProtocolFrame::ChangeViewMask(int mask)
{
    viewMask_ = mask;
    Startup()->arguments.SetNumber("-m", mask);
    ResetSplitting();
    OnNewEvents();
}

void ProtocolFrame::OnSyncModeEvent(qvx::app::wxQvxToolbarEvent& event)
{
    ChangeSyncMode(event.syncNumber);
}

void ProtocolFrame::OnViewEvent(qvx::app::wxQvxToolbarEvent& event)
{
    ChangeViewMask(event.viewNumber);
}

// The dialog has already changed settings_ itself when this event arrives, so applying them is all
// that is left to do.
void ProtocolFrame::OnSettingsModified(wxCommandEvent&)
{
    ApplySettings();
}

// The path depends on the templates folder and the record's project name. ResetSplitting calls
// this, so a new record gets its own path before OnInfoChanged runs the template again.
void ProtocolFrame::UpdateLuaSettingsPath()
{
    SetWidgetStorePath(
        BuildWidgetStorePath(GetTemplatesFolder().utf8_string(), (*Info())->GetProjectName().utf8_string()));
}

} // namespace qvx::protocol
