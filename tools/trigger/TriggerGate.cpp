/*
 * Sorts each event by the gate's state: while waiting it goes to the pre-trigger buffer, inside a
 * window it goes to the output, and once done it is dropped. The caller runs Begin first, then for
 * each event passes the answer obtained under AsksScript to Take.
 */
#include "tools/trigger/TriggerGate.h"

namespace qvx::app::trigger {

using namespace qvx::common;

bool IsFromSource(TriggerSource source, const LogEvent& event)
{
    if (source == TriggerSource::Signal) {
        return event.Type() == EventLineState;
    }
    return event.Type() == EventDataA || event.Type() == EventDataB;
}

LogEvent WindowEndMarker(const LogEvent& last, std::uint16_t data)
{
    LogEvent marker = last;
    marker.SetType(EventGap);
    marker.SetData(data); // data bit 8 cleared as well
    return marker;
}

TriggerGate::TriggerGate(const GateSettings& settings, GateOutput& output)
    : settings_(settings), output_(output), postCount_(settings.postTrigger)
{
}

void TriggerGate::Begin()
{
    if (settings_.passThrough) {
        WriteHeaderOnce();
    }
}

bool TriggerGate::AsksScript(const LogEvent& event) const
{
    return (settings_.passThrough || !triggered_) && IsFromSource(settings_.source, event);
}

void TriggerGate::Take(const LogEvent& event, bool triggers)
{
    if (done_) {
        return;
    }
    if (settings_.passThrough) {
        output_.WriteEvent(event);
        return;
    }
    // The triggering event is not in the buffer yet: it falls through to the window code below and
    // is written after the kept events.
    if (!triggered_ && triggers) {
        triggered_ = true;
        WriteHeaderOnce();
        for (const LogEvent& kept : preBuffer_) {
            output_.WriteEvent(kept);
        }
        preBuffer_.clear();
    }
    if (!triggered_) {
        // Events of every type wait in the buffer, whether the script saw them or not.
        if (settings_.preTrigger >= 1) {
            // Dropping the oldest before adding keeps at most preTrigger events.
            if (preBuffer_.size() >= settings_.preTrigger) {
                preBuffer_.pop_front();
            }
            preBuffer_.push_back(event);
        }
        return;
    }
    // While a window is written the script is not asked, so a trigger inside it is
    // not seen.
    if (postCount_ > 0) {
        --postCount_;
    }
    output_.WriteEvent(event);
    // A count of -1 is never lowered, so the window stays open. With 3, a trigger at event 10
    // writes 10, 11 and 12; 0 and 1 both write just the trigger event.
    if (postCount_ != 0) {
        return;
    }
    if (!settings_.multiTrigger) {
        done_ = true;
        return;
    }
    // The buffer was emptied at the trigger, so the next window cannot repeat events of this one.
    postCount_ = settings_.postTrigger;
    triggered_ = false;
    output_.WriteEvent(WindowEndMarker(event, 0));
    output_.WriteEvent(WindowEndMarker(event, 1));
}

void TriggerGate::WriteHeaderOnce()
{
    if (!headerWritten_) {
        output_.WriteHeader();
        headerWritten_ = true;
    }
}

} // namespace qvx::app::trigger
