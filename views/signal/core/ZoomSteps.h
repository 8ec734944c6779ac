#pragma once
// The time base of the signal view is always a step of a fixed ladder of
// nanoseconds per pixel column: 1, 2, 5, 10, 20, 50, ... 50,000,000,000,000,
// 100,000,000,000,000. Its top (27.8 hours a column) shows years of a
// record in a window of a few hundred columns, so "View total" fits any
// record a file can hold, and a column times a step stays far inside 64 bits.
// Rectangle zooms can be undone and redone through the process's history.

#include <cstdint>
#include <vector>

namespace qvx::app::signal {

class ZoomSteps {
public:
    static constexpr std::int64_t kLargestStep = 100'000'000'000'000;

    ZoomSteps(); // at the largest step

    static const std::vector<std::int64_t>& Ladder();
    std::int64_t Current() const { return current_; }
    std::int64_t Smallest() const { return Ladder().front(); }
    std::int64_t Largest() const { return Ladder().back(); }

    // The step equal to v, else the largest; true when the step changed.
    bool Set(std::int64_t v);
    // The smallest step t with duration <= width x t; the largest when none
    // fits or the duration is 0.
    static std::int64_t Fit(std::int64_t duration, std::int64_t width);
    // The next smaller / larger step, the current one at the ends.
    std::int64_t ZoomIn() const;
    std::int64_t ZoomOut() const;

private:
    std::int64_t current_;
};

struct ZoomState {
    std::int64_t start = 0;
    std::int64_t timeBase = 1;

    friend bool operator==(const ZoomState&, const ZoomState&) = default;
};

// Two stacks, undo and redo. The frame uses the process's own (Instance).
class ZoomHistory {
public:
    static ZoomHistory& Instance();

    // A new zoom: `before` can be undone; nothing can be redone any more.
    void Push(const ZoomState& before);
    // The state to return to, after keeping `now` for a redo; false when empty.
    bool Undo(const ZoomState& now, ZoomState& back);
    bool Redo(const ZoomState& now, ZoomState& forward);
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    void Clear();

private:
    std::vector<ZoomState> undo_;
    std::vector<ZoomState> redo_;
};

} // namespace qvx::app::signal
