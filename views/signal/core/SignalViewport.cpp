/*
 * Keeps the signal view's window and cursors as plain numbers and moves them without drawing
 * anything. The time base lives in steps_, which takes ladder values alone, while the start, width
 * and cursors are ordinary fields. Span-dependent calls use the last width given to SetWidth, so
 * the caller refreshes it first. Most moves report whether something changed, and the caller
 * redraws on that answer.
 */
#include "views/signal/core/SignalViewport.h"

#include <algorithm>
#include <cmath>

namespace qvx::app::signal {

SignalViewport::SignalViewport()
{
    // ZoomSteps begins on its largest step, so the starting 1 ns has to be set here.
    steps_.Set(1);
}

bool SignalViewport::ZoomInStep()
{
    return SetTimeBase(steps_.ZoomIn());
}

bool SignalViewport::ZoomOutStep()
{
    return SetTimeBase(steps_.ZoomOut());
}

bool SignalViewport::WheelZoom(std::int32_t x, int rotation)
{
    const std::int64_t next = rotation > 0 ? steps_.ZoomIn() : steps_.ZoomOut();
    if (next == TimeBase())
        return false;
    // Taken with the old time base, so this must precede SetTimeBase. With start 1000, 10 ns a
    // column and x = 50 the pointer is at 1500; at 5 ns the start becomes 1500 - 250 = 1250. Near
    // the record's beginning the start stops at 0 and the time under the pointer shifts.
    const double under = static_cast<double>(Window().FromPixel(x));
    SetStart(static_cast<std::int64_t>(std::max(0.0, under - static_cast<double>(x) * static_cast<double>(next))));
    SetTimeBase(next);
    return true;
}

bool SignalViewport::ZoomToRectangle(std::int32_t x, std::int32_t width, ZoomHistory& history)
{
    if (!HasDrawingWidth())
        return false;
    // A band 200 pixels wide at 100 ns covers 20,000 ns; over 800 columns that needs 25 ns, so the
    // 50 ns step is taken.
    const std::int64_t next = ZoomSteps::Fit(TimeBase() * width, width_);
    if (next == TimeBase())
        return false;
    history.Push(State());
    // Still the old time base: x counts columns of the window before the zoom.
    SetStart(TimeBase() * x + start_);
    SetTimeBase(next);
    return true;
}

bool SignalViewport::Undo(ZoomHistory& history)
{
    ZoomState back;
    if (!history.Undo(State(), back))
        return false;
    SetStart(back.start);
    SetTimeBase(back.timeBase);
    return true;
}

bool SignalViewport::Redo(ZoomHistory& history)
{
    ZoomState forward;
    if (!history.Redo(State(), forward))
        return false;
    SetStart(forward.start);
    SetTimeBase(forward.timeBase);
    return true;
}

bool SignalViewport::ViewTotal(std::int64_t recordEnd)
{
    if (!HasDrawingWidth())
        return false;
    SetTimeBase(ZoomSteps::Fit(recordEnd, width_));
    start_ = 0;
    return true;
}

bool SignalViewport::ScrollLeft(std::int32_t pixels)
{
    if (start_ == 0)
        return false;
    const std::int64_t d = static_cast<std::int64_t>(pixels) * TimeBase();
    start_ = d >= start_ ? 0 : start_ - d;
    return true;
}

bool SignalViewport::ScrollRight(std::int32_t pixels, std::int64_t recordEnd)
{
    if (!HasDrawingWidth() || recordEnd <= Span() || recordEnd <= start_ + Span())
        return false;
    // The step is not cut at the record's end, so the last scroll may pass it; the test above then
    // stops the next one.
    start_ += static_cast<std::int64_t>(pixels) * TimeBase();
    return true;
}

void SignalViewport::HandDrag(std::int32_t dx)
{
    SetStart(start_ - static_cast<std::int64_t>(dx) * TimeBase());
}

void SignalViewport::CentreOn(std::int64_t t)
{
    t -= Span() / 2;
    // Rounds the start down to a multiple of ten columns. With 800 columns of 10 ns, t = 12,345
    // gives 8,345 and then 8,300.
    t -= t % (10 * TimeBase());
    SetStart(t);
}

bool SignalViewport::FollowEnd(std::int64_t recordEnd)
{
    if (!HasDrawingWidth() || recordEnd < start_ + Span())
        return false;
    CentreOn(recordEnd);
    return true;
}

bool SignalViewport::Show(std::int64_t t)
{
    if (!HasDrawingWidth() || (start_ < t && t < start_ + Span()))
        return false;
    CentreOn(t);
    return true;
}

ScrollBarState SignalViewport::ScrollBar(std::int64_t recordEnd) const
{
    if (!HasDrawingWidth())
        return ScrollBarState{};
    const double w = width_;
    const double span = static_cast<double>(Span());
    // The larger of span and record keeps the thumb within the range. 800 columns over 8,000 ns of
    // a 32,000 ns record give a thumb of 200, and a start of 16,000 gives position 400.
    const double m = std::max(span, static_cast<double>(recordEnd));
    const int thumb = std::max(1, static_cast<int>(w * span / m));
    const int position = static_cast<int>(static_cast<double>(start_) / m * w);
    return ScrollBarState{position, thumb, width_, thumb};
}

void SignalViewport::FromScrollPosition(int position, std::int64_t recordEnd)
{
    if (!HasDrawingWidth())
        return;
    SetStart(static_cast<std::int64_t>(static_cast<double>(position) * static_cast<double>(recordEnd) / width_));
}

void SignalViewport::Validate(std::int64_t recordEnd)
{
    if (start_ > recordEnd)
        start_ = 0;
    for (std::int64_t& cursor : cursors_)
        if (cursor > recordEnd || cursor < 0)
            cursor = 0;
}

void SignalViewport::SetCursor(int i, std::int64_t t, std::int64_t recordEnd)
{
    // std::clamp needs its low bound not above its high one, hence the inner max for a negative
    // record end.
    cursors_[i & 1] = std::clamp<std::int64_t>(t, 0, std::max<std::int64_t>(recordEnd, 0));
}

void SignalViewport::DragLinked(int i, std::int64_t t, std::int64_t recordEnd)
{
    SetCursor(i, t, recordEnd);
    // The other cursor follows from the moved one after clamping. distance_ itself is not changed
    // when the follower is stopped at an edge, so the full distance returns on dragging back.
    if ((i & 1) == 1)
        SetCursor(0, cursors_[1] - distance_, recordEnd);
    else
        SetCursor(1, cursors_[0] + distance_, recordEnd);
}

void SignalViewport::SetLinked(bool linked)
{
    linked_ = linked;
    if (linked)
        distance_ = cursors_[1] > cursors_[0] ? cursors_[1] - cursors_[0] : cursors_[0] - cursors_[1];
}

} // namespace qvx::app::signal
