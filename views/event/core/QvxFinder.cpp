/*
 * Searches the record on a worker thread for the event that completes a rule. Run starts Search,
 * which opens the record, lets Walk feed the events to the rule and then reports the outcome once.
 * The stop flag is the one member meant to be set from another thread during the search.
 */
#include "views/event/core/QvxFinder.h"

#include "libqvxcommon/ipc/SharedException.h"

#include <stdexcept>
#include <utility>

namespace qvx::app::eventview {

QvxFinder::QvxFinder(const qvx::ipc::SharedArray<LogEvent>& frameEvents, SearchRule rule, FinderStart start,
                     std::unique_ptr<FinderReport> report)
    : events_(frameEvents), rule_(std::move(rule)), start_(start), report_(std::move(report))
{
}

QvxFinder::~QvxFinder()
{
    // The stop request must precede the join, or the destructor would wait for the whole search.
    RequestStop();
    Join();
}

void QvxFinder::Run()
{
    // A thread that has ended but was not joined still counts as joinable, so a second Run does
    // nothing until Join was called.
    if (!thread_.joinable())
        thread_ = std::thread([this] { Search(); });
}

void QvxFinder::Join()
{
    if (thread_.joinable())
        thread_.join();
}

void QvxFinder::Search()
{
    LogEvent match;
    bool found = false;
    try {
        events_.Open();
        found = Walk(match);
    } catch (const qvx::ipc::SharedException&) {
        found = false; // the record cannot be read: no match
    } catch (const std::out_of_range&) {
        found = false;
    }
    if (found)
        report_->Found(match);
    else
        report_->Finished();
}

bool QvxFinder::Walk(LogEvent& match)
{
    rule_.Restart();
    // Asked before Count, so that events appended between the two calls are still noticed at the
    // end of the loop.
    events_.HasNewItems(); // from here on it says when the count moved
    uint32_t count = events_.Count();
    for (uint64_t i = start_.number;; ++i) {
        if (i >= count) {
            if (!events_.HasNewItems())
                return false;
            const uint32_t now = events_.Count();
            if (now < count)
                return false; // a new record began: this search is over
            count = now;
            if (i >= count)
                return false;
        }
        const LogEvent event = *events_.At(static_cast<uint32_t>(i)); // i < count
        if (rule_.Match(event)) {
            // The start event is passed over once its match is known, and the rule is restarted so
            // that this match leaves no progress behind.
            if (!(start_.passOverStartMatch && i == start_.number)) {
                match = event;
                match.SetNumber(static_cast<uint32_t>(i)); // the list row, whatever the record file says
                return true;
            }
            rule_.Restart();
        }
        // Checked after the match test, so a match at the current event wins over a stop request.
        if (stop_.load(std::memory_order_relaxed))
            return false;
        int percent = 0;
        if (progress_.Advance(i, count, percent))
            report_->Progress(percent);
    }
}

} // namespace qvx::app::eventview
