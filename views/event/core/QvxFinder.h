#pragma once

#include "libqvxcommon/ipc/SharedArray.h"
#include "viewer/frame/core/FinderReport.h"
#include "views/event/core/SearchRule.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace qvx::app::eventview {

// Where a search starts and what it may report there.
struct FinderStart {
    uint64_t number = 0; // the first event searched (one past the last event: none)
    // A rule of several lines searches on from its last match, which may
    // complete the rule again by itself: such a match at the start event is
    // passed over and the search goes on from the next event.
    bool passOverStartMatch = false;
};

// One pattern search over the record, on a thread of its own: it walks the
// events forward from the start, feeding each to the rule, including those
// appended while it runs, and reports (the frame's FinderPoster queues
// finder events): progress (each whole percent once), then exactly one of found (the event
// that completed the rule) or finished (the end of the record, a stop request,
// a start at or beyond the end, a record that cannot be read or that was
// reset under it). It reads through its own view of the record, so it shares
// no state with the frame. The frame owns it: the destructor stops and joins
// the thread, so no thread outlives its frame or posts to one that is gone.
class QvxFinder {
public:
    // The rule, parsed before, is taken over. The thread does not run yet.
    QvxFinder(const qvx::ipc::SharedArray<LogEvent>& frameEvents, SearchRule rule, FinderStart start,
              std::unique_ptr<FinderReport> report);
    ~QvxFinder();
    QvxFinder(const QvxFinder&) = delete;
    QvxFinder& operator=(const QvxFinder&) = delete;

    void Run();
    // Asks the search to end after the current event; it then posts finished.
    void RequestStop() { stop_.store(true, std::memory_order_relaxed); }
    // Waits for the body to end (at once when it never ran).
    void Join();

    // The search's body on the calling thread (what the thread runs).
    void Search();

private:
    // The events of the record from the start; false when the search ended without a match.
    bool Walk(LogEvent& match);

    qvx::ipc::SharedArray<LogEvent> events_;
    SearchRule rule_;
    FinderStart start_;
    std::unique_ptr<FinderReport> report_;
    FinderProgress progress_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace qvx::app::eventview
