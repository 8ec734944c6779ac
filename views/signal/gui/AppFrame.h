#pragma once
// The signal view's window: tool bar, cursor marker bar and time ruler over
// the canvas, the scroll bar, the bottom row (amplitude, line settings, frame
// ruler) and the status bar. The frame owns the view state (viewport, rows,
// settings, the scenes) and converts between time and pixels; the picture is
// built in bounded steps on the update cycle (its 5 ms ticker runs only while
// a picture is being built) and shown once whole. The screen follows at the
// end of a cycle, at most 50 times a second for what the user does and 20
// times for new events: the canvas, the ruler and the status bar's window
// together, each drawing only what changed.

#include "viewer/frame/gui/QvxFrame.h"
#include "views/signal/core/CanvasLayout.h"
#include "views/signal/core/FrameRuler.h"
#include "views/signal/core/PictureBuilder.h"
#include "views/signal/core/PictureCycle.h"
#include "views/signal/core/RedrawThrottle.h"
#include "views/signal/core/SignalPicture.h"
#include "views/signal/core/SignalRows.h"
#include "views/signal/core/SignalViewport.h"

#include <wx/timer.h>

#include <memory>

class wxButton;
class wxChoice;
class wxScrollBar;
class wxSizerItem;
class wxScrollEvent;
class wxSlider;
class wxStaticText;

namespace qvx::app {
class QvxToolbar;
class wxQvxToolbarEvent;
} // namespace qvx::app

namespace qvx::app::signal {

class MyEvent;
class RulerDialog;
class wxMarker;
class wxMarkerEvent;
class wxModifyEvent;
class wxRuler;
class wxRulerNotifyEvent;
class wxSignals;

class AppFrame : public qvx::app::QvxFrame {
public:
    enum Ids {
        kJumpCursor1 = 6005,
        kJumpCursor2 = 6006,
        kScrollBar = 6009,
        kViewTotal = 6010,
        kSyncCursor1 = 6011,
        kSyncCursor2 = 6012,
        kSyncWindow = 6013,
        kCursor1Here = 6014,
        kCursor2Here = 6015,
        kDiffAsBitRate = 6016,
        kSlider = 6007,
        kCursorsIndependent = 6003,
        kCursorsLinked = 6004,
        kRegionDialog = 6001,
        kZoomIn = 5137,
        kZoomOut = 5138,
        kUndo = 5007,
        kRedo = 5008,
        kAddRegion = 5033,
        kAbout = 5014,
        kConfigure = 5041,
        kRowScrollBar = 6020,
    };
    static constexpr int kTickerMs = 5;

    AppFrame(qvx::app::ViewStartup* startup, const wxString& title, const wxPoint& pos, const wxSize& size);
    ~AppFrame() override;

    // Hooks of the update cycle.
    void OnTick(bool) override;
    void OnInfoChanged() override;
    void OnNewEvents() override;
    void OnDisplayRefresh() override;
    void OnSignalNamesChanged() override;
    void OnRecordSettingsChanged() override;
    void UpdateTitle() override;
    void OnSyncSelection(const qvx::common::LogEvent& first, const qvx::common::LogEvent& second) override;
    void OnGotoTime(const std::int64_t& ns) override;
    void SaveArguments(qvx::app::ArgumentMap& map) override;
    void LoadArguments(qvx::app::ArgumentMap& map) override;
    // The framework's cycle, then the screen when a redraw is due.
    void UpdateCycle() override;
    virtual void ViewTotal();

    const SignalViewport& Viewport() const { return viewport_; }
    wxSignals* Canvas() const { return canvas_; }
    // Shown while not every visible row fits the canvas.
    wxScrollBar* RowScrollBar() const { return rowScrollBar_; }
    wxRuler* Ruler() const { return ruler_; }
    wxMarker* Marker() const { return marker_; }
    const SignalScene& Shown() const { return pictures_.Shown(); }
    int SyncMode() const { return syncMode_; }
    // The longest update cycle so far, in microseconds (for the benchmarks).
    std::int64_t LongestCycleUs() const { return longestCycleUs_; }
    // A new picture is being built over the cycles; the previous one is on screen.
    bool IsBuildingPicture() const { return pictures_.IsBuilding(); }
    // Scenes shown so far (each a redraw of canvas, ruler and status bar).
    int ScenesShown() const { return scenesShown_; }
    bool IsTicking() const { return ticker_.IsRunning(); }

protected:
    wxStatusBar* OnCreateStatusBar(int number, long style, wxWindowID id, const wxString& name) override;

private:
    void BuildMenus();
    void BuildToolbar();
    void BuildBottomRow(wxSizer* column);
    std::int64_t RecordEnd() const;
    // The newest event's time while more is counted than the array holds,
    // else the record's end.
    std::int64_t LiveEnd() const;
    PictureRequest MakeRequest() const;
    void TakeWidth();
    // One bounded step of the picture of the current window.
    void AdvancePicture();
    void UpdateView();
    void RedrawView();
    // Something on the screen changed: drawn at the end of this cycle (or the
    // next one) or, when the last redraw was too recent, by a later cycle.
    void RequestRedraw();
    void ShowWhenDue();
    void TakeNewEvents();
    // The 5 ms ticker runs while a picture is being built.
    void KeepTicking();
    void ShowScene();
    void UpdateMarkers(bool clamped);
    void UpdateRuler();
    void UpdateRegions();
    void UpdateScrollBar();
    void UpdateStatusTexts();
    void UpdateLineSettingsText();
    void UpdateSignalNames();
    void LoadRecordInfo();
    void ApplyBitWidth();
    void SetSyncMode(int mode);
    void SetCursorLinked(bool linked);
    void FollowEnd();
    // A follow that found no width to lay the window out on is made once the
    // canvas has one.
    void FollowWhenLaidOut();
    void GoToEvent(const qvx::common::LogEvent& event);
    void JumpToCursor(int n);
    void AfterWindowMoved();

    void OnKeyDown(wxKeyEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnHandDrag(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnScrollBar(wxScrollEvent& event);
    void ShowRowScrollBar(const RowLayout& layout);
    void OnAmplitude(wxScrollEvent& event);
    void OnZoomRectangle(MyEvent& event);
    void OnModify(wxModifyEvent& event);
    void OnCursorMoved(wxMarkerEvent& event);
    void OnCursorsDragged(wxMarkerEvent& event);
    void OnRulerNotify(wxRulerNotifyEvent& event);
    void OnRulerChoice(wxCommandEvent& event);
    void OnRulerSet(wxCommandEvent& event);
    void OnSyncTool(qvx::app::wxQvxToolbarEvent& event);
    void OnToolTool(qvx::app::wxQvxToolbarEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    void ZoomStep(bool in);
    void UndoZoom();
    void RedoZoom();
    void SyncToPosition(int id);
    void SetCursorHere(int id);

    SignalLine rows_[kRowCount];
    DisplaySettings settings_{rows_};
    SignalViewport viewport_;
    FrameRulerSettings recordRuler_;
    FrameRulerSettings liveRuler_;
    PictureCycle pictures_;
    RedrawThrottle throttle_;
    RedrawThrottle::Pace pace_ = RedrawThrottle::Pace::Interaction; // of the changes being made
    int syncMode_ = 1;
    bool diffAsBitRate_ = false;
    bool firstInfo_ = true;
    wxPoint rightClick_;
    std::int64_t longestCycleUs_ = 0;
    bool inCycle_ = false;
    bool newEventsPending_ = false; // found by a cycle, taken in when they can be drawn
    bool followOwed_ = false; // the end was to be followed before the canvas had a width
    int scenesShown_ = 0;

    qvx::app::QvxToolbar* toolbar_ = nullptr;
    wxMarker* marker_ = nullptr;
    wxRuler* ruler_ = nullptr;
    wxSignals* canvas_ = nullptr;
    wxScrollBar* scrollBar_ = nullptr;
    wxScrollBar* rowScrollBar_ = nullptr;
    wxSizerItem* stripsGap_ = nullptr; // beside the strips, as wide as the row scroll bar while it shows
    wxSlider* slider_ = nullptr;
    wxStaticText* lineSettings_ = nullptr;
    wxChoice* rulerChoice_ = nullptr;
    wxButton* rulerSet_ = nullptr;
    RulerDialog* rulerDialog_ = nullptr;
    wxTimer ticker_;
    wxTimer redrawTimer_; // wakes the cycle when a waiting redraw is due
};

} // namespace qvx::app::signal
