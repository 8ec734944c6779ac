#pragma once

namespace qvx::device {

// How long the USB reader waits before its next read. While bytes come it
// reads again at once; after an empty read it waits the quick pace, for a
// while, so that the next bytes of a running stream are taken within a
// millisecond. A line that stays quiet longer is read less and less often, up
// to the idle pace, and the first byte brings the quick pace back. Nothing is
// lost meanwhile: the device layer buffers megabytes (the transfer ring of a
// real analyzer, the simulated analyzer's own buffer), far more than the
// fastest stream brings in one idle pause.
class ReadPace {
public:
    static constexpr int kQuickMs = 1;
    static constexpr int kIdleMs = 16;
    // Empty reads at the quick pace before the pause starts to grow.
    static constexpr int kQuickEmptyReads = 16;

    // After a read that brought `bytes` (0: none): the milliseconds to wait
    // before the next one (0: read again at once).
    int AfterRead(int bytes);

    // The pause the last empty read asked for (0 after bytes).
    int Pause() const { return pause_; }

private:
    int emptyReads_ = 0;
    int pause_ = 0;
};

} // namespace qvx::device
