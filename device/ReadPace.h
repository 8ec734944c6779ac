#pragma once

namespace qvx::device {

// How long a poller waits before it looks again. While something comes it
// looks again at once (or, when it found less than it asked for, after the
// quick pace); after a look that found nothing it waits the quick
// pace, for a while, so that the next part of a running exchange is taken
// soon. Longer quiet is looked at less and less often, up to the idle pace,
// and the first find brings the quick pace back.
//
// The USB reader uses the defaults but a quick pace of 2 ms (the bridge's
// shortest latency timer): a quiet line is then read every 16 ms,
// and nothing is lost meanwhile: the device layer buffers megabytes (the
// transfer ring of a real analyzer, the simulated analyzer's own buffer), far
// more than the fastest stream brings in one idle pause.
class ReadPace {
public:
    static constexpr int kQuickMs = 1;
    static constexpr int kIdleMs = 16;
    // Empty reads at the quick pace before the pause starts to grow.
    static constexpr int kQuickEmptyReads = 16;

    explicit ReadPace(int quickMs = kQuickMs, int idleMs = kIdleMs, int quickEmptyReads = kQuickEmptyReads);

    // After a look that found `bytes` (0: nothing): the milliseconds to wait
    // before the next one (0: look again at once).
    int AfterRead(int bytes);
    // The same after a look that asked for `asked` bytes: one that found
    // fewer (but some) has taken all there was, so the next waits the quick
    // pace instead of finding nothing at once.
    int AfterRead(int bytes, int asked);

    // The pause the last empty look asked for (0 after a find).
    int Pause() const { return pause_; }
    int QuickMs() const { return quickMs_; }

private:
    int quickMs_;
    int idleMs_;
    int quickEmptyReads_;
    int emptyReads_ = 0;
    int pause_ = 0;
};

} // namespace qvx::device
