/*
 * Holds the time base on a fixed ladder and keeps the undo and redo stacks of zoom states. ZoomIn
 * and ZoomOut just name the neighbouring step; Set makes it current and tells whether it differs,
 * so at an end of the ladder the caller gets false. The history stores states without applying
 * them.
 */
#include "views/signal/core/ZoomSteps.h"

#include <algorithm>

namespace qvx::app::signal {

namespace {

// From whole mantissas 1, 2, 5 times the powers of ten, so no step drifts.
std::vector<std::int64_t> BuildLadder()
{
    std::vector<std::int64_t> steps;
    for (std::int64_t power = 1; power <= ZoomSteps::kLargestStep; power *= 10)
        for (std::int64_t mantissa : {1, 2, 5})
            if (mantissa * power <= ZoomSteps::kLargestStep)
                steps.push_back(mantissa * power);
    return steps;
}

} // namespace

const std::vector<std::int64_t>& ZoomSteps::Ladder()
{
    // Built at the first call and shared by every ZoomSteps from then on.
    static const std::vector<std::int64_t> ladder = BuildLadder();
    return ladder;
}

ZoomSteps::ZoomSteps() : current_(Ladder().back()) {}

bool ZoomSteps::Set(std::int64_t v)
{
    const auto& ladder = Ladder();
    // current_ therefore always holds a ladder value: 30 is no step and becomes the largest one,
    // not 20 or 50.
    const std::int64_t step = std::find(ladder.begin(), ladder.end(), v) != ladder.end() ? v : ladder.back();
    const bool changed = step != current_;
    current_ = step;
    return changed;
}

std::int64_t ZoomSteps::Fit(std::int64_t duration, std::int64_t width)
{
    const auto& ladder = Ladder();
    if (duration == 0)
        return ladder.back();
    if (width <= 0)
        return ladder.back();
    // duration <= width x t, without the product that could overflow.
    const std::int64_t perColumn = duration / width + (duration % width != 0 ? 1 : 0);
    // perColumn is rounded up: 20,001 ns over 800 columns needs 26 ns, and the first step that is
    // large enough is 50.
    for (std::int64_t t : ladder)
        if (perColumn <= t)
            return t;
    return ladder.back();
}

std::int64_t ZoomSteps::ZoomIn() const
{
    const auto& ladder = Ladder();
    const auto it = std::find(ladder.begin(), ladder.end(), current_);
    return it == ladder.begin() || it == ladder.end() ? current_ : *(it - 1);
}

std::int64_t ZoomSteps::ZoomOut() const
{
    const auto& ladder = Ladder();
    const auto it = std::find(ladder.begin(), ladder.end(), current_);
    return it == ladder.end() || it + 1 == ladder.end() ? current_ : *(it + 1);
}

ZoomHistory& ZoomHistory::Instance()
{
    // One history for the whole process, so frames running in the same process share their zooms.
    static ZoomHistory history;
    return history;
}

void ZoomHistory::Push(const ZoomState& before)
{
    undo_.push_back(before);
    redo_.clear();
}

bool ZoomHistory::Undo(const ZoomState& now, ZoomState& back)
{
    if (undo_.empty())
        return false;
    back = undo_.back();
    undo_.pop_back();
    // The present state moves to the other stack, so Redo can return to it. When the undo stack is
    // empty, neither stack nor back is touched.
    redo_.push_back(now);
    return true;
}

bool ZoomHistory::Redo(const ZoomState& now, ZoomState& forward)
{
    if (redo_.empty())
        return false;
    forward = redo_.back();
    redo_.pop_back();
    undo_.push_back(now);
    return true;
}

void ZoomHistory::Clear()
{
    undo_.clear();
    redo_.clear();
}

} // namespace qvx::app::signal
