#pragma once
// What of the signal view's state moves: the visible window (start and time
// base on the zoom ladder, over a drawing width W), the two cursors and the
// sync position, and every way the user moves them, without a window. The
// frame asks it and then redraws. Times are nanoseconds of the record; the
// record's end is the time of its newest event.
//
// Without a drawing width (W <= 0) there is nothing to draw, so nothing that
// depends on the window's span moves: following the record, going to a time,
// scrolling right, zooming to a rectangle or to the whole record.

#include "views/signal/core/TimeAxis.h"
#include "views/signal/core/ZoomSteps.h"

#include <cstdint>

namespace qvx::app::signal {

// The scroll bar's position, thumb, range and page.
struct ScrollBarState {
    int position = 0;
    int thumb = 1;
    int range = 1;
    int page = 1;

    friend bool operator==(const ScrollBarState&, const ScrollBarState&) = default;
};

class SignalViewport {
public:
    SignalViewport(); // 1 ns per pixel at 0

    std::int64_t Start() const { return start_; }
    // A negative start stores 0.
    void SetStart(std::int64_t t) { start_ = t < 0 ? 0 : t; }
    std::int64_t TimeBase() const { return steps_.Current(); }
    // Through the ladder: a value that is no step becomes the largest one.
    bool SetTimeBase(std::int64_t v) { return steps_.Set(v); }
    const ZoomSteps& Steps() const { return steps_; }
    std::int32_t Width() const { return width_; }
    void SetWidth(std::int32_t w) { width_ = w; }
    bool HasDrawingWidth() const { return width_ > 0; }
    TimeWindow Window() const { return TimeWindow{start_, TimeBase(), width_}; }
    std::int64_t Span() const { return Window().Span(); }
    ZoomState State() const { return ZoomState{start_, TimeBase()}; }

    // One step in or out; true when the step changed. The left edge stays.
    bool ZoomInStep();
    bool ZoomOutStep();
    // The wheel over wave pixel x: in for a positive rotation; the time under
    // the pointer stays under it. True when the step changed.
    bool WheelZoom(std::int32_t x, int rotation);
    // A rubber band from wave pixel x, `width` pixels wide; the state before
    // goes onto the history. True when the step changed.
    bool ZoomToRectangle(std::int32_t x, std::int32_t width, ZoomHistory& history);
    bool Undo(ZoomHistory& history);
    bool Redo(ZoomHistory& history);
    // The whole record from 0.
    bool ViewTotal(std::int64_t recordEnd);

    // By pixels; true when the window moved.
    bool ScrollLeft(std::int32_t pixels);
    bool ScrollRight(std::int32_t pixels, std::int64_t recordEnd);
    // The hand tool: the picture follows the pointer by dx pixels.
    void HandDrag(std::int32_t dx);
    // Auto mode: re-centres when the record's end left the window.
    bool FollowEnd(std::int64_t recordEnd);
    // Keeps the window when t lies strictly inside it, else re-centres on t.
    bool Show(std::int64_t t);
    ScrollBarState ScrollBar(std::int64_t recordEnd) const;
    void FromScrollPosition(int position, std::int64_t recordEnd);
    // A start after the record's end goes back to 0, and so does each cursor
    // outside the record.
    void Validate(std::int64_t recordEnd);

    // Cursors 0 and 1 (the user's cursor 1 and 2), held to the record: 0 up to its end.
    std::int64_t Cursor(int i) const { return cursors_[i & 1]; }
    void SetCursor(int i, std::int64_t t, std::int64_t recordEnd);
    // As the stored arguments give it; Validate holds it to the record.
    void LoadCursor(int i, std::int64_t t) { cursors_[i & 1] = t; }
    // Cursor i moved to t with the cursors linked: the other keeps the distance.
    void DragLinked(int i, std::int64_t t, std::int64_t recordEnd);
    bool IsLinked() const { return linked_; }
    void SetLinked(bool linked);
    std::int64_t Distance() const { return distance_; }
    std::int64_t SyncPosition() const { return syncPosition_; }
    void SetSyncPosition(std::int64_t t) { syncPosition_ = t; }

private:
    void CentreOn(std::int64_t t);

    std::int64_t start_ = 0;
    ZoomSteps steps_;
    std::int32_t width_ = 0;
    std::int64_t cursors_[2] = {0, 0};
    std::int64_t distance_ = 0;
    bool linked_ = false;
    std::int64_t syncPosition_ = 0;
};

} // namespace qvx::app::signal
