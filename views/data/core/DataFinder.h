#pragma once

#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "views/data/core/DataPattern.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace qvx::app::dataview {

// What a search tells the frame; every message carries the search's id.
struct FinderMessage {
    enum class Kind { Progress, Found, Finished };
    Kind kind = Kind::Finished;
    int job = 0;
    int percent = 0; // Progress: 0..100
    qvx::common::LogEvent found; // Found
    std::string error; // Finished: why the record could not be searched; empty otherwise
    bool stopped = false; // Finished: on a stop request
};

// The delay search's settings: two consecutive events of the view whose
// times lie `minimum` <= d < `maximum` apart (both) or either bound holds,
// in any order or only A then B (1) / B then A (2).
struct DelaySettings {
    std::uint64_t minimum = 0;
    std::uint64_t maximum = 0;
    bool both = true;
    int order = 0;
};

// The data view's search: a pattern of data values, a delay between two data
// events, or line errors and gaps, in the events of one view (A: data A and
// gap markers; B: data B and gap markers; A+B: both and gap markers), from a
// start event on and on into the events appended while it runs. It stops at
// the first match.
//
// A joinable thread owned by the frame: configured before Run, asked to stop
// at any time, joined before it goes (the destructor stops and joins). It
// posts exactly one Found or Finished, last.
class QvxFinder {
public:
    using EventArray = qvx::ipc::SharedArray<qvx::common::LogEvent>;
    using Post = std::function<void(const FinderMessage&)>;

    enum class Search { None, Pattern, Delay, Errors };
    enum ErrorFlag { kFraming = 1, kParity = 2, kBreak = 4, kGaps = 8 };

    QvxFinder(const EventArray& frameEvents, int job, Post post);
    ~QvxFinder();
    QvxFinder(const QvxFinder&) = delete;
    QvxFinder& operator=(const QvxFinder&) = delete;

    // 0 input A, 1 input B, any other A and B.
    void SetViewFilter(int view);
    // False when the bytes are no valid pattern: nothing may then run.
    bool SetPatternSearch(std::string_view patternBytes);
    bool SetErrorSearch(int flags);
    bool SetDelaySearch(const DelaySettings& settings);
    // The search begins at this event's number.
    void SetStartEvent(const qvx::common::LogEvent& event) { start_ = event; }

    void Run();
    void RequestStop() { stop_.store(true, std::memory_order_relaxed); }
    void Join();
    bool IsRunning() const { return running_.load(std::memory_order_acquire); }
    int Job() const { return job_; }

    // The body, on the calling thread (Run calls it on the finder's thread).
    void Entry();

private:
    bool Passes(const qvx::common::LogEvent& event) const;
    // 1 found, 0 not yet, -1 the attempt broke.
    int Match(const qvx::common::LogEvent& event);
    int MatchDelay(const qvx::common::LogEvent& event);
    void PostProgress(std::uint32_t index, std::uint32_t count);
    void Send(FinderMessage message);

    EventArray events_;
    int job_;
    Post post_;
    int view_ = 2;
    Search search_ = Search::None;
    sregx pattern_;
    int errorFlags_ = 0;
    DelaySettings delay_;
    qvx::common::LogEvent start_;
    qvx::common::LogEvent found_;
    qvx::common::LogEvent candidate_;
    qvx::common::LogEvent previous_;
    int lastPercent_ = -1;
    // The progress is posted again from this index on, computed for this count.
    std::uint32_t nextProgressIndex_ = 0;
    std::uint32_t progressCount_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
    std::thread thread_;
};

} // namespace qvx::app::dataview
