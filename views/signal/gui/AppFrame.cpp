/*
 * Runs the signal view's window: input, record changes and stored arguments alter viewport_, the
 * cursors or the rows, and the picture is built from them. After a move, AfterWindowMoved hands
 * the result to the markers, the picture and the scroll bar. Drawing is a separate step:
 * RequestRedraw leaves a request with throttle_, and ShowWhenDue draws it at the end of an update
 * cycle. The scene on screen can therefore lag behind viewport_. TakeWidth comes before viewport
 * calls that need the span, since layout changes the canvas's width.
 */
#include "views/signal/gui/AppFrame.h"

#include "libqvxcommon/gui/AppBitmap.h"
#include "libqvxcommon/gui/kvwButton.h"
#include "libqvxcommon/gui/kvwRadioButton.h"
#include "libqvxcommon/gui/kvwSeparator.h"
#include "viewer/frame/core/EventAtTime.h"
#include "viewer/frame/core/EventNavigator.h"
#include "viewer/frame/gui/AboutBox.h"
#include "viewer/frame/gui/QvxToolbar.h"
#include "viewer/frame/gui/ToolPictures.h"
#include "views/signal/core/CanvasLayout.h"
#include "views/signal/core/SignalOptions.h"
#include "views/signal/core/StatusTexts.h"
#include "views/signal/gui/RulerDialog.h"
#include "views/signal/gui/SettingsDialog.h"
#include "views/signal/gui/SignalEvents.h"
#include "views/signal/gui/SignalStatusBar.h"
#include "views/signal/gui/TimeStrips.h"
#include "views/signal/gui/wxSignals.h"

#include <wx/app.h>
#include <wx/brush.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/colour.h>
#include <wx/graphics.h>
#include <wx/menu.h>
#include <wx/scrolbar.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include <chrono>
#include <cmath>

namespace qvx::app::signal {

using qvx::app::QvxToolbar;
using qvx::app::wxQvxToolbarEvent;
using qvx::common::LogEvent;

namespace {

constexpr std::uint32_t kToolbarFlags = 0x8C73;
constexpr int kRulerChoice = 6020;
constexpr int kRulerSet = 6021;

// The colour reader LoadArguments hands to ApplyDisplayOptions. wxColour::Set also understands
// colour names, so "red" is taken as well as "#FF0000"; empty text and text it refuses give no
// colour.
std::optional<Rgb> ParseToolkitColour(const wxString& text)
{
    wxColour colour;
    if (text.empty() || !colour.Set(text))
        return std::nullopt;
    return Rgb{colour.Red(), colour.Green(), colour.Blue()};
}

// The cursor tools' glyphs: two cursor lines, apart or joined, and a region.
wxBitmap CursorToolPicture(int id, const wxSize& size)
{
    // For a 27 x 21 picture the cursor lines stand at x = 9 and x = 18 and run from y = 3 to 18,
    // with the red link at 10.5. The region glyph returns before the lines are drawn.
    return qvx::app::DrawTransparentBitmap(size, [id, size](wxGraphicsContext& gc) {
        const double h = size.y;
        gc.SetPen(wxPen(*wxBLACK, 2));
        if (id == AppFrame::kRegionDialog) {
            gc.SetBrush(wxBrush(wxColour(120, 170, 255)));
            gc.DrawRectangle(6, 4, size.x - 12, h - 8);
            return;
        }
        gc.StrokeLine(9, 3, 9, h - 3);
        gc.StrokeLine(size.x - 9, 3, size.x - 9, h - 3);
        if (id == AppFrame::kCursorsLinked) {
            gc.SetPen(wxPen(wxColour(200, 0, 0), 2));
            gc.StrokeLine(9, h / 2, size.x - 9, h / 2);
        }
    });
}

} // namespace

AppFrame::AppFrame(qvx::app::ViewStartup* startup, const wxString& title, const wxPoint& pos, const wxSize& size)
    : QvxFrame(nullptr, wxID_ANY, startup, title, pos, size, wxDEFAULT_FRAME_STYLE | wxCLIP_CHILDREN)
{
    // The code below dereferences Info(), so a frame that is not attached stops here, before it
    // has any menus, controls or bindings.
    if (!IsAttached())
        return;
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE); // the update cycle runs on idle events
    SetIcons(qvx::common::CreateAppIconBundle());
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    // The frame's own, not its children's: each paint of a part of the window
    // takes them, and the theme would be asked for them every time.
    SetOwnFont(GetFont());
    SetOwnForegroundColour(GetForegroundColour());
    syncMode_ = 0;

    BuildMenus();
    auto* column = new wxBoxSizer(wxVERTICAL);
    BuildToolbar();
    column->Add(toolbar_, 0, wxEXPAND);
    // The canvas gets addresses, not copies: changes to rows_ and liveRuler_ in place reach it,
    // while a change of the shown scene needs a new SetScene call, which AdvancePicture makes.
    canvas_ = new wxSignals(this, wxID_ANY, &pictures_.Shown().picture, rows_, &liveRuler_);
    marker_ = new wxMarker(this, wxID_ANY);
    ruler_ = new wxRuler(this, wxID_ANY);
    // The strips span the wave area: the canvas's border and label cell to
    // their left, its border and the row scroll bar (while it shows) to their right.
    auto* strips = new wxBoxSizer(wxVERTICAL);
    strips->Add(marker_, 0, wxEXPAND);
    strips->Add(ruler_, 0, wxEXPAND);
    auto* stripsRow = new wxBoxSizer(wxHORIZONTAL);
    stripsRow->Add(strips, 1, wxLEFT | wxRIGHT, 1);
    // A spacer of no width, hidden at first. ShowRowScrollBar gives it the width of the row scroll
    // bar, so the strips end where the wave area ends.
    stripsGap_ = stripsRow->Add(0, 0);
    stripsGap_->Show(false);
    column->Add(stripsRow, 0, wxEXPAND | wxLEFT, kLabelWidth);
    // The rows that do not fit the height are scrolled to.
    rowScrollBar_ = new wxScrollBar(this, kRowScrollBar, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL,
                                    wxDefaultValidator, "rowScrollBar");
    rowScrollBar_->Hide();
    auto* rows = new wxBoxSizer(wxHORIZONTAL);
    rows->Add(canvas_, 1, wxEXPAND | wxALL, 1);
    rows->Add(rowScrollBar_, 0, wxEXPAND);
    column->Add(rows, 1, wxEXPAND);
    const int hm = wxMarker::kHeight, hr = wxRuler::kHeight;
    // Placed by hand and in no sizer: it fills the corner that the kLabelWidth border leaves free
    // beside the strips. Its height is both strips less 4, which leaves 2 pixels above and below.
    new wxButton(this, kViewTotal, "HOME", wxPoint(2, toolbar_->GetBestSize().y + 2), wxSize(66, hm + hr - 4), 0,
                 wxDefaultValidator, "button");
    scrollBar_ = new wxScrollBar(this, kScrollBar, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL,
                                 wxDefaultValidator, "scrollBar");
    // The thumb fills the range until UpdateScrollBar knows the record and the width.
    scrollBar_->SetScrollbar(0, 100, 100, 100);
    column->Add(scrollBar_, 0, wxEXPAND | wxLEFT, kLabelWidth);
    BuildBottomRow(column);
    SetSizer(column);

    CreateStatusBar(5, wxSTB_SIZEGRIP | wxFULL_REPAINT_ON_RESIZE, wxID_ANY, "status_line");
    // With pane -1 wxWidgets writes no menu help into the status bar; otherwise opening a menu
    // could overwrite one of the five fields.
    SetStatusBarPane(-1);
    canvas_->SetDataFrameBoxes(0, &pictures_.Shown().boxesA);
    canvas_->SetDataFrameBoxes(1, &pictures_.Shown().boxesB);
    rulerDialog_ = new RulerDialog(this, wxID_ANY, _("Adapt ruler display"), &recordRuler_, &liveRuler_);

    Bind(wxEVT_KEY_DOWN, &AppFrame::OnKeyDown, this);
    Bind(wxEVT_MOUSEWHEEL, &AppFrame::OnMouseWheel, this);
    Bind(wxEVT_MOTION, &AppFrame::OnHandDrag, this);
    Bind(wxEVT_RIGHT_DOWN, &AppFrame::OnRightDown, this);
    // These events all carry the thumb's position, which is the one thing OnScrollBar reads, so a
    // single handler serves them.
    for (const wxEventTypeTag<wxScrollEvent>& type :
         {wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_PAGEUP,
          wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
        Bind(type, &AppFrame::OnScrollBar, this, kScrollBar);
    for (const wxEventTypeTag<wxScrollEvent>& type :
         {wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_TOP,
          wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
        Bind(
            type, [this](wxScrollEvent& event) { canvas_->SetFirstRow(event.GetPosition()); }, kRowScrollBar);
    // After the canvas's own drawing: showing the bar resizes it.
    canvas_->SetLayoutListener(
        [this](const RowLayout& layout) { CallAfter([this, layout] { ShowRowScrollBar(layout); }); });
    Bind(
        wxEVT_SLIDER, [this](wxCommandEvent&) { canvas_->SetYScale(slider_->GetValue()); }, kSlider);
    Bind(wxEVT_MYEVENT, &AppFrame::OnZoomRectangle, this);
    Bind(wxEVT_MODIFY, &AppFrame::OnModify, this);
    Bind(wxEVT_MARKER_MOVE, &AppFrame::OnCursorMoved, this);
    Bind(wxEVT_MARKER_MOVE_BOTH, &AppFrame::OnCursorsDragged, this);
    Bind(wxEVT_RULER_NOTIFY, &AppFrame::OnRulerNotify, this);
    Bind(wxEVT_CHOICE, &AppFrame::OnRulerChoice, this, kRulerChoice);
    Bind(wxEVT_BUTTON, &AppFrame::OnRulerSet, this, kRulerSet);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { ViewTotal(); }, kViewTotal);
    Bind(qvx::app::wxEVT_TOOLBAR_SYNC, &AppFrame::OnSyncTool, this);
    Bind(qvx::app::wxEVT_TOOLBAR_TOOL, &AppFrame::OnToolTool, this);
    // A Bind with two ids takes in the whole range between them, so the numeric order of the ids
    // matters. An id in the range that OnMenu has no case for is skipped there and goes on to
    // other handlers.
    Bind(wxEVT_MENU, &AppFrame::OnMenu, this, kRegionDialog, kDiffAsBitRate);
    Bind(wxEVT_MENU, &AppFrame::OnMenu, this, kUndo, kRedo);
    Bind(wxEVT_MENU, &AppFrame::OnMenu, this, kAddRegion);
    Bind(wxEVT_MENU, &AppFrame::OnMenu, this, kZoomIn, kZoomOut);
    Bind(wxEVT_MENU, &AppFrame::OnMenu, this, kAbout);
    Bind(wxEVT_MENU, &AppFrame::OnMenu, this, kConfigure);
    Bind(wxEVT_MENU, &AppFrame::OnMenu, this, QvxFrame::kNewWindowCommand);
    Bind(wxEVT_SIZE, &AppFrame::OnSize, this);

    // The update cycle runs on idle events; this ticker wakes one every 5 ms
    // while a picture is being built, the other timer when a redraw is due.
    ticker_.Bind(wxEVT_TIMER, [](wxTimerEvent&) { wxWakeUpIdle(); });
    redrawTimer_.Bind(wxEVT_TIMER, [](wxTimerEvent&) { wxWakeUpIdle(); });

    // These calls write to the status bar, the choice, the canvas and the ruler dialog, so they
    // come after all of those exist. UpdateCycle draws nothing until IsReady() holds, hence
    // SetReady after them.
    UpdateStatusTexts();
    UpdateSignalNames();
    LoadRecordInfo();
    SetReady();
    SetHelpTopic("\"Signal View\"");
    canvas_->SetFocus(); // keys go to the canvas, which hands them to the frame
}

AppFrame::~AppFrame()
{
    // Stopped first, so no tick arrives while the frame is being taken down.
    ticker_.Stop();
    redrawTimer_.Stop();
}

// The hook wxFrame::CreateStatusBar calls to make the bar; overriding it is what puts a
// SignalStatusBar in place of the standard one. number is the 5 the constructor passes.
wxStatusBar* AppFrame::OnCreateStatusBar(int number, long style, wxWindowID id, const wxString& name)
{
    auto* bar = new SignalStatusBar(this, id, style, name);
    bar->SetFieldsCount(number);
    return bar;
}

void AppFrame::BuildMenus()
{
    // The text after a tab in a label is the key wxWidgets binds to the item. Quit and Contents
    // carry QvxFrame ids that have no case in OnMenu.
    auto* bar = new wxMenuBar;
    auto* file = new wxMenu;
    file->Append(QvxFrame::kCloseCommand, _("Quit\tCtrl+Q"), "");
    bar->Append(file, _("&File"));
    auto* edit = new wxMenu;
    edit->Append(kUndo, _("Undo\tCtrl+Z"), "");
    edit->Append(kRedo, _("Redo\tCtrl+Y"), "");
    edit->Append(kAddRegion, _("Add cursor range to region\tF4"), "");
    bar->Append(edit, _("&Edit"));
    auto* view = new wxMenu;
    view->Append(kJumpCursor1, _("Jump to cursor 1\tCtrl+1"), "");
    view->Append(kJumpCursor2, _("Jump to cursor 2\tCtrl+2"), "");
    view->AppendCheckItem(kDiffAsBitRate, _("Show Cursor Diff as bitrate"), "");
    view->AppendSeparator();
    view->Append(kZoomIn, _("Zoom &In\tCtrl++"), "");
    view->Append(kZoomOut, _("Zoom &Out\tCtrl+-"), "");
    view->Append(kViewTotal, _("View &Total\tCtrl+Home"), "");
    view->AppendSeparator();
    view->Append(QvxFrame::kNewWindowCommand, _("Ne&w View\tCtrl+Shift+N"), "");
    view->AppendSeparator();
    view->Append(kRegionDialog, _("Show region dialog"), "");
    bar->Append(view, _("&View"));
    auto* settings = new wxMenu;
    settings->Append(kConfigure, _("&Configure Duvaru Rudered..."), "");
    bar->Append(settings, _("&Settings"));
    auto* help = new wxMenu;
    help->Append(kAbout, _("&About Duvaru Rudered..."), "");
    help->Append(QvxFrame::kHelpCommand, _("&Contents\tF1"), "");
    bar->Append(help, _("&Help"));
    SetMenuBar(bar);
    // The HOME button has the same id but sends wxEVT_BUTTON, so the menu item needs this binding
    // of its own.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ViewTotal(); }, kViewTotal);
}

void AppFrame::BuildToolbar()
{
    toolbar_ = new QvxToolbar(this, wxID_ANY, kToolbarFlags);
    toolbar_->SetToolTip(kUndo, _("Undo last zooming or moving"));
    const wxSize narrow(26, 21), wide(27, 21);
    auto addSeparator = [this] {
        toolbar_->AddTool(new kvwSeparator(toolbar_, wxID_ANY, wxDefaultPosition, wxSize(16, 32)));
    };
    addSeparator();
    auto* add = new kvwButton(toolbar_, kAddRegion, wxDefaultPosition, wide);
    const qvx::app::ToolPictures pictures = qvx::app::DrawToolPictures(kAddRegion, wide);
    add->SetPictures(pictures.normal, wxBitmap(), wxBitmap(), pictures.disabled);
    add->SetToolTip(_("Add range between cursors to the regions"));
    toolbar_->AddTool(add);
    addSeparator();
    // SetCursorLinked finds this box again by its id 6002, so both places have to use the same
    // number.
    auto* box = new kvwRadioButtonBox(toolbar_, 6002);
    for (const auto& [id, tip, size] :
         {std::tuple{kCursorsIndependent, _("Move cursor independent from each other"), narrow},
          std::tuple{kCursorsLinked, _("Move both cursor"), wide}}) {
        // The radio buttons are made without bitmaps and get their drawn picture from SetPictures.
        // Passing box makes them one group, of which Select marks one.
        auto* radio =
            new kvwRadioButton(toolbar_, id, wxDefaultPosition, size, nullptr, nullptr, nullptr, nullptr, box);
        radio->SetPictures(CursorToolPicture(id, size), wxBitmap(), wxBitmap(), wxBitmap());
        radio->SetToolTip(tip);
        toolbar_->AddTool(radio);
    }
    // Agrees with a new viewport, whose cursors are not linked.
    box->Select(kCursorsIndependent);
    addSeparator();
    auto* regions = new kvwButton(toolbar_, kRegionDialog, wxDefaultPosition, wide);
    regions->SetPictures(CursorToolPicture(kRegionDialog, wide), wxBitmap(), wxBitmap(), wxBitmap());
    regions->SetToolTip(_("Open region dialog"));
    toolbar_->AddTool(regions);
    Bind(wxEVT_MENU, &AppFrame::OnMenu, this, kCursorsIndependent, kCursorsLinked);
}

void AppFrame::BuildBottomRow(wxSizer* column)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* amplitude = new wxBoxSizer(wxHORIZONTAL);
    amplitude->Add(new wxStaticText(this, wxID_ANY, "~", wxDefaultPosition, wxSize(24, 24), wxALIGN_CENTRE_HORIZONTAL,
                                    "staticBitmap"));
    // Starts at 100 within 10 to 100. The value goes unchanged to the canvas's SetYScale and is
    // what SaveArguments stores.
    slider_ = new wxSlider(this, kSlider, 100, 10, 100, wxDefaultPosition, wxSize(100, -1), wxSL_HORIZONTAL);
    amplitude->Add(slider_);
    amplitude->Add(new wxStaticText(this, wxID_ANY, "\u223F", wxDefaultPosition, wxSize(24, 24),
                                    wxALIGN_CENTRE_HORIZONTAL, "staticBitmap"));
    row->Add(amplitude, 0, wxEXPAND | wxALL, 2);
    row->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL), 0,
             wxEXPAND | wxLEFT | wxRIGHT, 10);
    // The text is a placeholder until UpdateLineSettingsText sets the record's line settings.
    lineSettings_ = new wxStaticText(this, wxID_ANY, "<?>", wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL,
                                     "Protocol Display");
    row->Add(lineSettings_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    row->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL), 0,
             wxEXPAND | wxLEFT | wxRIGHT, 10);
    row->Add(new wxStaticText(this, wxID_ANY, _("Frame Ruler")), 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    rulerChoice_ =
        new wxChoice(this, kRulerChoice, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0, wxDefaultValidator, "choice");
    // Must stay entry 0: OnRulerChoice takes an index above 0 as a signal, and UpdateSignalNames
    // puts this entry first again.
    rulerChoice_->Append(_("Don't show"));
    rulerChoice_->SetSelection(0);
    row->Add(rulerChoice_, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 0);
    rulerSet_ = new wxButton(this, kRulerSet, _("Set"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    row->Add(rulerSet_, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 10);
    column->Add(row, 0, wxEXPAND | wxLEFT, kLabelWidth);
}

std::int64_t AppFrame::RecordEnd() const
{
    return (*Info())->GetLastEventTime();
}

// While the server counts events that the array does not show yet, the data
// goes on after the array's end, which the picture then marks.
std::int64_t AppFrame::LiveEnd() const
{
    return RecordEnd();
}

void AppFrame::TakeWidth()
{
    // The viewport cannot see the canvas, so the width is copied over. Before the first layout it
    // may be 0 or less, and the span-dependent moves then refuse to act.
    viewport_.SetWidth(canvas_->WaveWidth());
}

// Gathers what the picture is built from: window, initial line state and the widths of characters
// and bits. At 9600 bit/s and 10,000 ns a column a bit is 1e9 / (9600 x 10,000), about 10.4 pixels
// wide. A bit rate of 0 gives a width that is not finite.
PictureRequest AppFrame::MakeRequest() const
{
    const qvx::common::LogInfo& info = **Info();
    const TimeWindow window = viewport_.Window();
    PictureRequest request;
    request.window = window;
    request.initial = info.GetInitialLineState();
    request.characterWidth = window.CharacterWidth(info.GetCharacterTime());
    request.pixelsPerBit = window.PixelsPerBit(info.GetBitrate());
    return request;
}

void AppFrame::AdvancePicture()
{
    TakeWidth();
    const PictureCycle::Step step = pictures_.Advance(*Events(), MakeRequest(), LiveEnd());
    if (step == PictureCycle::Step::Waiting)
        return; // the previous picture stays until the new one is whole
    // The canvas holds pointers into the shown scene, so a new scene means handing them all over
    // again. Its boxes also need the opacity from the settings, which OnModify had set on the
    // earlier scene's boxes.
    if (step == PictureCycle::Step::NewScene) {
        SignalScene& shown = pictures_.Shown();
        canvas_->SetScene(&shown.picture);
        canvas_->SetDataFrameBoxes(0, &shown.boxesA);
        canvas_->SetDataFrameBoxes(1, &shown.boxesB);
        const float opacity = settings_.GetDataFrameOpacity();
        shown.boxesA.SetOpacity(opacity);
        shown.boxesB.SetOpacity(opacity);
    }
    RequestRedraw();
}

// The ruler and the status bar follow on the next redraw, with the picture.
void AppFrame::UpdateView()
{
    // AdvancePicture comes before KeepTicking, which asks whether a build is still under way. It
    // returns without a redraw request while a scene is being built, so the request at the end is
    // needed for changed regions and markers.
    AdvancePicture();
    KeepTicking();
    UpdateRegions();
    RequestRedraw();
}

void AppFrame::RedrawView()
{
    UpdateMarkers(true);
    UpdateView();
}

void AppFrame::ApplyBitWidth()
{
    // Uses the bit rate of the live ruler, which can differ from the record's. The width depends
    // on the time base too, so UpdateMarkers calls this after each move of the window.
    canvas_->SetBitWidth(BitWidth(liveRuler_.bitRate, viewport_.TimeBase()));
}

// Turns the stored times into pixels for the canvas, the marker strip and the ruler. ToPixel holds
// a time outside the window to 64 pixels beyond its edge, so such a marker stays off the wave
// area. Canvas slots 0 and 1 are the cursors and 2 is the sync position; ShowScene sets slot 3,
// the end of the data.
void AppFrame::UpdateMarkers(bool clamped)
{
    TakeWidth();
    const TimeWindow window = viewport_.Window();
    for (int i = 0; i < 2; ++i) {
        const int p = window.ToPixel(viewport_.Cursor(i));
        marker_->SetCursorPosition(i, p, !clamped);
        ruler_->SetCursorPixel(i, p);
        canvas_->SetMarker(i, p);
    }
    ApplyBitWidth();
    const int sync = window.ToPixel(viewport_.SyncPosition());
    canvas_->SetMarker(2, sync);
    marker_->SetSyncPosition(sync);
}

void AppFrame::UpdateRuler()
{
    const TimeWindow& shown = pictures_.Shown().window;
    ruler_->SetRange(shown.start, RecordEnd(), shown.timeBase);
}

// The picture, the ruler and the status bar show one window: the shown
// scene's, which lags the viewport while a new scene is built. The status
// bar's text goes last, as setting it paints the whole window at once.
void AppFrame::ShowScene()
{
    ++scenesShown_;
    canvas_->SetMarker(3, pictures_.Shown().dataEndColumn);
    canvas_->Redraw();
    UpdateRuler();
    UpdateStatusTexts();
}

// Drawn at the end of a cycle, the next one when the change comes from
// outside one (what the user does): the events that brought it are handled
// first, and nothing is drawn before the window is laid out.
void AppFrame::RequestRedraw()
{
    throttle_.Request(pace_);
    // During a cycle ShowWhenDue follows anyway, so no idle event has to be asked for.
    if (!inCycle_)
        wxWakeUpIdle();
}

void AppFrame::ShowWhenDue()
{
    // New events are taken in once the throttle has no wait left. TakeNewEvents asks for a redraw
    // itself, and TakeDue below can answer it in this same pass; inCycle_ is set meanwhile so that
    // request wakes no further cycle, and then gets its former value back.
    if (newEventsPending_ && throttle_.Wait() == std::chrono::steady_clock::duration{}) {
        const bool outside = !inCycle_;
        inCycle_ = true; // what it requests is drawn just below
        TakeNewEvents();
        inCycle_ = !outside;
    }
    if (throttle_.TakeDue()) {
        ShowScene();
        return;
    }
    // With no request there is nothing to time, and a running timer already stands for the pending
    // one.
    if (!throttle_.IsPending() || redrawTimer_.IsRunning())
        return;
    // The cast drops fractions, so 1 is added to keep the timer from firing early: 4.7 ms left
    // becomes 4 and then 5. A timer that came too soon would find the redraw not yet due.
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(throttle_.Wait()).count();
    redrawTimer_.StartOnce(static_cast<int>(wait) + 1);
}

void AppFrame::KeepTicking()
{
    const bool wanted = pictures_.IsBuilding();
    // Start on a running wxTimer begins its interval anew, so it is called just when the state
    // changes.
    if (wanted && !ticker_.IsRunning())
        ticker_.Start(kTickerMs);
    else if (!wanted && ticker_.IsRunning())
        ticker_.Stop();
}

void AppFrame::UpdateCycle()
{
    // While this is set, the hooks called from the base cycle gather their redraw requests, and
    // ShowWhenDue answers them together at the end. FollowWhenLaidOut comes before it so that a
    // window it moves is already part of that drawing.
    inCycle_ = true;
    QvxFrame::UpdateCycle();
    inCycle_ = false;
    if (IsReady()) {
        // A stopped record brings no new events that would follow it later.
        FollowWhenLaidOut();
        ShowWhenDue();
    }
}

void AppFrame::UpdateRegions()
{
    // Regions go to the canvas in terms of the window, so they are worked out again on each move
    // and not just when a region changes. Clearing first removes those of the previous window.
    canvas_->ClearRegions();
    const TimeWindow window = viewport_.Window();
    for (int i = 0; i < 8; ++i)
        canvas_->SetRegion(i, RegionInWindow((*Info())->Region(i), window));
}

void AppFrame::UpdateScrollBar()
{
    TakeWidth();
    const ScrollBarState s = viewport_.ScrollBar(RecordEnd());
    // Setting the same state again costs the toolkit a new layout of the bar.
    if (scrollBar_->GetThumbPosition() != s.position || scrollBar_->GetThumbSize() != s.thumb ||
        scrollBar_->GetRange() != s.range || scrollBar_->GetPageSize() != s.page)
        scrollBar_->SetScrollbar(s.position, s.thumb, s.range, s.page);
}

void AppFrame::UpdateStatusTexts()
{
    const TimeWindow& shown = pictures_.Shown().window;
    // The start and time base are those of the scene on screen, while the cursors come straight
    // from the viewport. The unit is translated with its leading space, since MakeStatusFields
    // adds none.
    const StatusFields fields = MakeStatusFields(shown.start, shown.timeBase, viewport_.Cursor(0), viewport_.Cursor(1),
                                                 diffAsBitRate_, _(" bps").utf8_string());
    if (GetStatusBar() == nullptr)
        return;
    for (int i = 0; i < 5; ++i) {
        const wxString text = wxString::FromUTF8(fields.text[i]);
        if (GetStatusBar()->GetStatusText(i) != text)
            SetStatusText(text, i);
    }
}

void AppFrame::UpdateLineSettingsText()
{
    const qvx::common::LogInfo& info = **Info();
    const wxString text = wxString::FromUTF8(
        LineSettingsText(info.GetTransmission(), info.GetBitrate(), info.GetDataBits(), info.GetParity()));
    // The same text again would lay out (and paint) the whole window for nothing.
    if (lineSettings_->GetLabel() == text)
        return;
    lineSettings_->SetLabel(text);
    Layout();
}

void AppFrame::UpdateSignalNames()
{
    // Entry 0 is "Don't show" and entry i + 1 belongs to row i, so the list follows the display
    // order and not the line numbers.
    wxArrayString names;
    names.Add(_("Don't show"));
    for (const SignalLine& row : rows_)
        names.Add((*Info())->GetSignalName(row.signalNumber & 7));
    if (rulerChoice_->GetStrings() == names)
        return; // nothing to lay out again
    // Set empties the list and with it the selection, so the index is kept and restored. It is
    // kept by position: after a reordering, entry 3 stays chosen and names whatever row 2 now
    // shows.
    const int selection = rulerChoice_->GetSelection();
    rulerChoice_->Set(names);
    if (selection != wxNOT_FOUND && selection < static_cast<int>(rulerChoice_->GetCount()))
        rulerChoice_->SetSelection(selection);
    Layout();
}

void AppFrame::LoadRecordInfo()
{
    const qvx::common::LogInfo& info = **Info();
    // Assigned in place because the ruler dialog holds the addresses of both settings and the
    // canvas that of liveRuler_. Copying the record's values into liveRuler_ drops what was
    // changed in the dialog, and the final transfer brings the dialog's controls up to date.
    recordRuler_ = RecordRulerSettings(info.GetTransmission(), info.GetBitrate(), info.GetDataBits(), info.GetParity(),
                                       info.ModelCode());
    liveRuler_ = recordRuler_;
    ApplyBitWidth();
    UpdateLineSettingsText();
    rulerDialog_->TransferDataToWindow();
}

void AppFrame::SetSyncMode(int mode)
{
    syncMode_ = mode;
    // Mode 1 follows the record's end, so the scroll bar is disabled for that mode. Mode 2 shows
    // the sync marker and is the one in which OnSyncSelection and OnGotoTime move the window.
    scrollBar_->Enable(mode != 1);
    if (mode >= 0 && mode <= 2) {
        marker_->ShowSync(mode == 2);
        canvas_->ShowSyncMarker(mode == 2);
    }
}

void AppFrame::SetCursorLinked(bool linked)
{
    // Measures the cursors' distance at this moment, so the cursors must already be in place. The
    // viewport, the marker strip and the toolbar each keep the linked state, and this method sets
    // it in all three.
    viewport_.SetLinked(linked);
    marker_->SetLinked(linked);
    if (auto* box = dynamic_cast<kvwRadioButtonBox*>(FindWindow(6002)))
        box->Select(linked ? kCursorsLinked : kCursorsIndependent);
}

// The common ending of a window move: viewport_ has been changed already, and this carries it to
// everything that depends on it. The redraw is requested here, not carried out.
void AppFrame::AfterWindowMoved()
{
    UpdateMarkers(true);
    UpdateView();
    UpdateScrollBar();
}

void AppFrame::FollowEnd()
{
    TakeWidth();
    // Without a drawing width the viewport cannot follow, so the wish is kept and
    // FollowWhenLaidOut carries it out later.
    followOwed_ = !viewport_.HasDrawingWidth();
    // When the end is still inside the window nothing moves, but the picture may have events to
    // add, hence UpdateView.
    if (viewport_.FollowEnd(RecordEnd()))
        AfterWindowMoved();
    else
        UpdateView();
}

void AppFrame::FollowWhenLaidOut()
{
    if (!followOwed_ || canvas_->WaveWidth() <= 0)
        return;
    // Cleared whatever the mode: if following was switched off before the layout came, the owed
    // move is dropped.
    followOwed_ = false;
    if (syncMode_ == 1)
        FollowEnd();
}

void AppFrame::GoToEvent(const LogEvent& event)
{
    const auto t = static_cast<std::int64_t>(event.Timestamp());
    TakeWidth();
    // Show may move the window, so it comes before the sync pixel is worked out from that window.
    viewport_.Show(t);
    viewport_.SetSyncPosition(t);
    canvas_->SetMarker(2, viewport_.Window().ToPixel(t));
    // Home and End lead here in whichever sync mode, so the canvas's marker is switched on here
    // and not left to SetSyncMode.
    canvas_->ShowSyncMarker(true);
    AfterWindowMoved();
}

void AppFrame::JumpToCursor(int n)
{
    TakeWidth();
    // A cursor strictly inside the window leaves it where it is; one at the edge or outside is
    // centred.
    viewport_.Show(viewport_.Cursor(n));
    AfterWindowMoved();
}

void AppFrame::ViewTotal()
{
    TakeWidth();
    // No state goes onto the zoom history here, so Undo leads back to the state before the last
    // rectangle zoom and not to the one before this call.
    viewport_.ViewTotal(RecordEnd());
    AfterWindowMoved();
}

// The cycle's hooks.

void AppFrame::OnTick(bool)
{
    // Carries a scene under construction one step further in each cycle, so a long record does not
    // hold up the window. KeepTicking then stops the ticker once the build is finished, and the
    // longest duration seen is kept in microseconds.
    const auto begin = std::chrono::steady_clock::now();
    pictures_.NewCycle();
    if (pictures_.IsBuilding())
        AdvancePicture();
    KeepTicking();
    const auto us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin).count();
    longestCycleUs_ = std::max<std::int64_t>(longestCycleUs_, us);
}

void AppFrame::OnInfoChanged()
{
    LoadRecordInfo();
    // The first call leaves the start and cursors alone, so it cannot wipe positions that
    // LoadArguments has set. A later call starts at 0 with both cursors at 0 and a new picture,
    // but keeps the time base.
    if (!firstInfo_) {
        viewport_.SetStart(0);
        viewport_.LoadCursor(0, 0);
        viewport_.LoadCursor(1, 0);
        pictures_.NewRecord();
        RedrawView();
    }
    firstInfo_ = false;
}

// New events are taken in (the window followed, the picture extended) and
// drawn at most once a ticker period, however many cycles find some.
void AppFrame::OnNewEvents()
{
    newEventsPending_ = true;
    throttle_.Request(RedrawThrottle::Pace::NewEvents);
}

void AppFrame::TakeNewEvents()
{
    newEventsPending_ = false;
    // RequestRedraw passes pace_ to the throttle, and it is reached from deep inside FollowEnd and
    // UpdateView. It must go back to Interaction at the end, or the user's next action would be
    // drawn at the pace meant for new events.
    pace_ = RedrawThrottle::Pace::NewEvents;
    if (syncMode_ == 1) {
        FollowEnd();
    } else {
        UpdateView();
        UpdateScrollBar();
    }
    pace_ = RedrawThrottle::Pace::Interaction;
}

void AppFrame::OnDisplayRefresh()
{
    // The regions are read again from the record's info, so changes made to them elsewhere show
    // up.
    UpdateRegions();
    RequestRedraw();
}

void AppFrame::OnSignalNamesChanged()
{
    const std::int32_t mask = (*Info())->GetEventMask();
    for (SignalLine& row : rows_) {
        row.name = (*Info())->GetSignalName(row.signalNumber & 7);
        if ((mask >> (row.signalNumber & 7)) & 1)
            row.notice.clear();
        else if (!row.dataFrameA && !row.dataFrameB)
            row.notice = _("Signal not selected!");
    }
    UpdateSignalNames();
    RequestRedraw();
}

void AppFrame::OnRecordSettingsChanged()
{
    // The character width and the pixels per bit in a picture request come from these settings, so
    // the picture is advanced as well as the texts.
    LoadRecordInfo();
    UpdateView();
}

void AppFrame::UpdateTitle()
{
    SetTitleText(_("Duvaru Rudered"), true);
}

void AppFrame::OnSyncSelection(const LogEvent& first, const LogEvent&)
{
    if (syncMode_ == 2 && first.IsValid())
        GoToEvent(first);
}

void AppFrame::OnGotoTime(const std::int64_t& ns)
{
    // Negative times are refused before the cast below, which would turn -1 into the largest
    // unsigned value.
    if (syncMode_ != 2 || ns < 0)
        return;
    const LogEvent event = FindEventAtTime(*Events(), static_cast<std::uint64_t>(ns));
    if (event.IsValid())
        GoToEvent(event);
}

void AppFrame::SaveArguments(qvx::app::ArgumentMap& map)
{
    QvxFrame::SaveArguments(map);
    // The position comes from the viewport and not from the shown scene, so a state saved while a
    // scene is being built is the one the user moved to.
    SignalStateOptions state;
    state.syncMode = syncMode_;
    state.cursor[0] = viewport_.Cursor(0);
    state.cursor[1] = viewport_.Cursor(1);
    state.cursorLinked = viewport_.IsLinked();
    state.offset = viewport_.Start();
    state.timeBase = viewport_.TimeBase();
    state.yScale = slider_->GetValue();
    WriteSignalOptions(state, settings_, map);
}

void AppFrame::LoadArguments(qvx::app::ArgumentMap& map)
{
    QvxFrame::LoadArguments(map);
    const SignalViewOptions o = ReadSignalOptions(map);
    // With no stored mode the view follows the record's end. Most other options are optional in
    // the same way, and a missing one leaves the present value unchanged.
    const int mode = CheckedSyncMode(o.syncMode.value_or(1));
    if (o.offset)
        viewport_.SetStart(*o.offset);
    if (o.timeBase)
        viewport_.SetTimeBase(*o.timeBase);
    for (int i = 0; i < 2; ++i)
        if (o.cursor[i])
            viewport_.LoadCursor(i, *o.cursor[i]);
    // The start and cursors were stored unchecked above, so this has to follow them: a start after
    // the record's end, or a cursor outside the record, becomes 0.
    viewport_.Validate(RecordEnd());
    ApplyDisplayOptions(o, settings_, ParseToolkitColour);
    if (o.yScale) {
        const int y = CheckedYScale(*o.yScale);
        slider_->SetValue(y);
        canvas_->SetYScale(y);
    }
    // Kept across a restart: the linked cursors come back linked.
    SetCursorLinked(o.cursorLinked.value_or(0) > 0);
    // The names and notices depend on which line each row shows and on its data frame switches, so
    // this runs after the display options are applied.
    OnSignalNamesChanged();
    for (const SignalLine& row : rows_)
        canvas_->SetGridColours(row);
    toolbar_->SetModes(mode, 0);
    SetSyncMode(mode);
    canvas_->SetRegionOpacity(settings_.GetRegionOpacity());
    canvas_->SetSelectionOpacity(settings_.GetSelectionOpacity());
    // The options may have hidden or shown rows, so the rows are laid out again before the view is
    // redrawn.
    canvas_->LayoutRows(canvas_->GetClientSize());
    RedrawView();
    UpdateScrollBar();
}

// What the user does.

void AppFrame::OnKeyDown(wxKeyEvent& event)
{
    // In columns, so the time moved grows with the time base: at 50 ns a column one key press
    // moves 500 ns, or 5,000 ns with Shift.
    const int step = event.ShiftDown() ? 100 : 10;
    TakeWidth();
    switch (event.GetKeyCode()) {
        case WXK_LEFT:
            if (viewport_.ScrollLeft(step))
                AfterWindowMoved();
            break;
        case WXK_RIGHT:
            if (viewport_.ScrollRight(step, RecordEnd()))
                AfterWindowMoved();
            break;
        case WXK_HOME:
        case WXK_END: {
            if (event.ControlDown() && event.GetKeyCode() == WXK_HOME) {
                ViewTotal(); // the menu's Ctrl+Home, when the key reaches the canvas first
                break;
            }
            // An empty record has no first or last event, and count - 1 would wrap to the largest
            // 32-bit value.
            const std::uint32_t count = Events()->Count();
            if (count == 0)
                break;
            try {
                GoToEvent(*Events()->At(event.GetKeyCode() == WXK_HOME ? 0 : count - 1));
            } catch (const std::out_of_range&) {
                // The record was cleared meanwhile.
            }
            break;
        }
        default: event.Skip();
    }
}

void AppFrame::OnMouseWheel(wxMouseEvent& event)
{
    // Wheel events from other controls are dropped here, so turning the wheel over them does not
    // move the window.
    if (event.GetEventObject() != canvas_)
        return;
    TakeWidth();
    const int rotation = event.GetWheelRotation();
    bool moved = false;
    if (event.ShiftDown())
        moved = rotation > 0 ? viewport_.ScrollLeft(100) : viewport_.ScrollRight(100, RecordEnd());
    else if (event.ControlDown())
        moved = viewport_.WheelZoom(event.GetX(), rotation);
    else
        moved = rotation > 0 ? viewport_.ScrollLeft(10) : viewport_.ScrollRight(10, RecordEnd());
    if (moved)
        AfterWindowMoved();
}

void AppFrame::OnHandDrag(wxMouseEvent& event)
{
    if (event.GetEventObject() != canvas_)
        return;
    // X is used as a distance here and not as a position: a drag of 30 pixels at 100 ns a column
    // moves the start back by 3,000 ns, so the picture goes right with the hand. The start stops
    // at 0.
    viewport_.HandDrag(event.GetX());
    AfterWindowMoved();
}

void AppFrame::OnRightDown(wxMouseEvent& event)
{
    // The menu opens where the pointer is, in the canvas's own coordinates.
    rightClick_ = event.GetPosition();
    // The position is relative to the window the click came from, so the menu has to be opened by
    // that same window.
    wxWindow* source = wxDynamicCast(event.GetEventObject(), wxWindow);
    if (source == nullptr)
        source = this;
    wxMenu menu;
    menu.Append(kSyncCursor1, _("Sync to Cursor 1"));
    menu.Append(kSyncCursor2, _("Sync to Cursor 2"));
    menu.Append(kSyncWindow, _("Sync to Window"));
    menu.AppendSeparator();
    menu.Append(kCursor1Here, _("Set Cursor 1 here"));
    menu.Append(kCursor2Here, _("Set Cursor 2 here"));
    // Bound on the menu itself, so its ids need no entry among the frame's own bindings. PopupMenu
    // returns after the menu has closed, so a local menu lives long enough.
    menu.Bind(wxEVT_MENU, &AppFrame::OnMenu, this);
    source->PopupMenu(&menu, rightClick_);
}

void AppFrame::ShowRowScrollBar(const RowLayout& layout)
{
    if (rowScrollBar_ == nullptr)
        return;
    // Five rows laid out and three hidden give a thumb of 5 in a range of 8, so the first row can
    // run from 0 to 3.
    const bool needed = layout.rowsHidden > 0;
    if (needed)
        rowScrollBar_->SetScrollbar(layout.firstRow, layout.rowsLaidOut, layout.rowsLaidOut + layout.rowsHidden,
                                    std::max(layout.rowsLaidOut, 1));
    // Showing the bar changes the canvas's size, which can bring a new row layout and another
    // call. The window is therefore laid out again just when the bar appears or goes; the wave
    // width has changed then too, hence the new width and the full redraw.
    if (needed != rowScrollBar_->IsShown()) {
        rowScrollBar_->Show(needed);
        stripsGap_->AssignSpacer(wxSize(rowScrollBar_->GetEffectiveMinSize().x, 0));
        stripsGap_->Show(needed);
        Layout();
        TakeWidth();
        RedrawView();
        UpdateScrollBar();
    }
}

void AppFrame::OnScrollBar(wxScrollEvent& event)
{
    TakeWidth();
    viewport_.FromScrollPosition(event.GetPosition(), RecordEnd());
    // The ending of AfterWindowMoved without UpdateScrollBar: the thumb is already where the user
    // holds it, and setting it from the rounded position could pull it away.
    UpdateMarkers(true);
    UpdateView();
}

void AppFrame::OnAmplitude(wxScrollEvent&)
{
    canvas_->SetYScale(slider_->GetValue());
}

void AppFrame::OnZoomRectangle(MyEvent& event)
{
    TakeWidth();
    // When the rectangle gives the same step, nothing went onto the history, so the tools stay as
    // they are.
    if (!viewport_.ZoomToRectangle(event.rect.x, event.rect.width, ZoomHistory::Instance()))
        return;
    toolbar_->EnableTool(kUndo, true);
    // A new zoom clears the redo stack, so there is nothing left to redo.
    toolbar_->EnableTool(kRedo, false);
    AfterWindowMoved();
}

void AppFrame::ZoomStep(bool in)
{
    TakeWidth();
    const bool changed = in ? viewport_.ZoomInStep() : viewport_.ZoomOutStep();
    // A tool is disabled by the attempt that changes nothing: from 2 ns the first zoom in reaches
    // 1 ns and leaves it enabled, and the next one disables it. A step in one direction enables
    // the other again.
    toolbar_->EnableTool(in ? kZoomIn : kZoomOut, changed);
    toolbar_->EnableTool(in ? kZoomOut : kZoomIn, true);
    if (changed)
        UpdateMarkers(true);
    UpdateView();
    UpdateScrollBar();
}

void AppFrame::UndoZoom()
{
    ZoomHistory& history = ZoomHistory::Instance();
    // The viewport hands its present state to the redo stack, which is why Redo becomes available.
    if (viewport_.Undo(history)) {
        toolbar_->EnableTool(kRedo, true);
        AfterWindowMoved();
    }
    // Asked after the step and also when it failed, as the history belongs to the process and
    // another frame may have emptied it.
    if (!history.CanUndo())
        toolbar_->EnableTool(kUndo, false);
}

void AppFrame::RedoZoom()
{
    ZoomHistory& history = ZoomHistory::Instance();
    // The mirror of UndoZoom: the state left goes onto the undo stack, so Undo is enabled.
    if (viewport_.Redo(history)) {
        toolbar_->EnableTool(kUndo, true);
        AfterWindowMoved();
    }
    if (!history.CanRedo())
        toolbar_->EnableTool(kRedo, false);
}

void AppFrame::SyncToPosition(int id)
{
    // kSyncWindow uses the start of the window. The time is raised to at least 0 before it becomes
    // unsigned, and when no valid event is found nothing is published.
    const std::int64_t t = id == kSyncCursor1 ? viewport_.Cursor(0)
        : id == kSyncCursor2                  ? viewport_.Cursor(1)
                                              : viewport_.Start();
    const LogEvent event = FindEventAtTime(*Events(), static_cast<std::uint64_t>(std::max<std::int64_t>(t, 0)));
    if (event.IsValid())
        PublishSync(event, LogEvent(), false);
}

void AppFrame::SetCursorHere(int id)
{
    // Relies on kCursor2Here following kCursor1Here directly, which makes the difference 0 or 1.
    const int c = id - kCursor1Here;
    TakeWidth();
    // rightClick_ was kept by OnRightDown, since a menu command carries no pointer position.
    // Taking off the label cell gives the wave pixel; a click on the labels gives a time before
    // the window's start, which SetCursor limits to the record. The other cursor stays where it is
    // even when the two are linked.
    viewport_.SetCursor(c, viewport_.Window().FromPixel(rightClick_.x - kLabelWidth), RecordEnd());
    UpdateMarkers(true);
    UpdateStatusTexts();
    RequestRedraw();
}

void AppFrame::OnMenu(wxCommandEvent& event)
{
    switch (const int id = event.GetId()) {
        case kSyncCursor1:
        case kSyncCursor2:
        case kSyncWindow: SyncToPosition(id); break;
        case kCursor1Here:
        case kCursor2Here: SetCursorHere(id); break;
        case kJumpCursor1:
        // The two jump ids must be consecutive, as their difference is the cursor's index.
        case kJumpCursor2: JumpToCursor(id - kJumpCursor1); break;
        case kDiffAsBitRate:
            diffAsBitRate_ = event.IsChecked();
            UpdateStatusTexts();
            break;
        case kZoomIn: ZoomStep(true); break;
        case kZoomOut: ZoomStep(false); break;
        case kUndo: UndoZoom(); break;
        case kRedo: RedoZoom(); break;
        case kAddRegion: SendRegion(viewport_.Cursor(0), viewport_.Cursor(1)); break;
        case kCursorsIndependent:
        case kCursorsLinked: SetCursorLinked(id == kCursorsLinked); break;
        case kRegionDialog: ShowRegionDialog(); break;
        case kConfigure: {
            // The dialog gets the address of settings_, whose rows are the frame's own, so it
            // changes them in place and there is no result to copy back.
            SettingsDialog_ dialog(this, wxID_ANY, &settings_);
            dialog.ShowModal();
            break;
        }
        case kAbout: qvx::app::ShowViewAboutBox(this, _("Duvaru Rudered"), _("Duvaru Rudered for Lintavo QVX-")); break;
        case QvxFrame::kNewWindowCommand: {
            // Stores the present state in the startup arguments before the new window is opened.
            SaveArguments(Startup()->arguments);
            OpenAsNewWindow(wxString());
            break;
        }
        default: event.Skip();
    }
}

void AppFrame::OnModify(wxModifyEvent& event)
{
    // A nonzero extra value makes the canvas take each row's grid colours again.
    if (event.GetExtraLong() != 0)
        for (const SignalLine& row : rows_)
            canvas_->SetGridColours(row);
    canvas_->SetRegionOpacity(settings_.GetRegionOpacity());
    canvas_->SetSelectionOpacity(settings_.GetSelectionOpacity());
    // Reaches the boxes on screen now; a scene shown later gets the same opacity in
    // AdvancePicture.
    pictures_.Shown().boxesA.SetOpacity(settings_.GetDataFrameOpacity());
    pictures_.Shown().boxesB.SetOpacity(settings_.GetDataFrameOpacity());
    canvas_->LayoutRows(canvas_->GetClientSize());
    UpdateSignalNames();
    RequestRedraw();
}

void AppFrame::OnCursorMoved(wxMarkerEvent& event)
{
    TakeWidth();
    // Just the moved cursor's time is set from its pixel. Converting the other one back would
    // round it to a column: at 1,000 ns a column from 0, a cursor at 12,345 would become 12,000.
    const int i = event.active & 1;
    const int px = i == 0 ? event.cursor1 : event.cursor2;
    viewport_.SetCursor(i, viewport_.Window().FromPixel(px), RecordEnd());
    canvas_->SetMarker(0, event.cursor1);
    canvas_->SetMarker(1, event.cursor2);
    ruler_->SetCursorPixel(0, event.cursor1);
    ruler_->SetCursorPixel(1, event.cursor2);
    UpdateStatusTexts();
    RequestRedraw();
}

void AppFrame::OnCursorsDragged(wxMarkerEvent& event)
{
    TakeWidth();
    const int i = event.active & 1;
    const int px = i == 0 ? event.cursor1 : event.cursor2;
    viewport_.DragLinked(i, viewport_.Window().FromPixel(px), RecordEnd());
    // The linked cursor's place comes from the viewport and not from the event, so both markers
    // are set from the stored times.
    UpdateMarkers(true);
    UpdateStatusTexts();
    RequestRedraw();
}

void AppFrame::OnRulerNotify(wxRulerNotifyEvent&)
{
    // The canvas's bit width is derived from liveRuler_, so it has to be worked out again when the
    // ruler changes.
    ApplyBitWidth();
    RequestRedraw();
}

void AppFrame::OnRulerChoice(wxCommandEvent&)
{
    const wxString chosen = rulerChoice_->GetStringSelection();
    // Compared by name, so each row that bears the chosen name gets the ruler; choosing entry 0
    // takes it off all of them.
    for (SignalLine& row : rows_)
        row.frameRuler = rulerChoice_->GetSelection() > 0 && row.name == chosen ? 1 : 0;
    RequestRedraw();
}

void AppFrame::OnRulerSet(wxCommandEvent&)
{
    // Fills the controls from the present settings before the dialog is seen. It is shown without
    // blocking, so the view stays usable beside it.
    rulerDialog_->TransferDataToWindow();
    rulerDialog_->Show();
    rulerDialog_->Raise();
}

void AppFrame::OnSyncTool(wxQvxToolbarEvent& event)
{
    SetSyncMode(event.syncNumber);
    // Goes to the end at once; otherwise a record that has stopped growing would bring no new
    // event to follow.
    if (syncMode_ == 1)
        FollowEnd();
}

void AppFrame::OnToolTool(wxQvxToolbarEvent& event)
{
    canvas_->SetHandMode(event.GetInt() == 1);
}

void AppFrame::OnSize(wxSizeEvent& event)
{
    // Skipping lets the frame's own size handling run its sizer. The canvas's new width is known
    // after that, so the refresh is put off with CallAfter.
    event.Skip();
    if (canvas_ == nullptr || !IsShown())
        return;
    CallAfter([this] {
        TakeWidth();
        RedrawView();
        UpdateScrollBar();
    });
}

} // namespace qvx::app::signal
