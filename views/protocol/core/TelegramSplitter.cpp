#include "views/protocol/core/TelegramSplitter.h"

#include "views/protocol/core/EventSource.h"
#include "views/protocol/core/LineStates.h"
#include "views/protocol/core/TemplateBox.h"

#include <algorithm>

namespace qvx::protocol {

using qvx::common::LogEvent;

namespace {

LogEvent NoEvent()
{
    LogEvent e;
    e.SetType(qvx::common::EventNone);
    return e;
}

} // namespace

TelegramSplitter::TelegramSplitter(EventSource& events) : events_(events)
{
    previous_[0] = previous_[1] = previousData_ = NoEvent();
}

void TelegramSplitter::SetModulePath(const std::string& path)
{
    engines_[0].SetModulePath(path);
    engines_[1].SetModulePath(path);
}

bool TelegramSplitter::Load(const std::string& text)
{
    std::string s = text;
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
    // Every template starts from the default box settings, not from the last one's.
    ProcessBoxSettings() = BoxSettings{};
    // Both always: a failed load must not leave the other input on the old template.
    const bool loadedA = engines_[0].Load(s);
    const bool loadedB = engines_[1].Load(s);
    if (!loadedA || !loadedB) {
        return false;
    }
    engines_[0].Clear();
    engines_[1].Clear();
    return true;
}

void TelegramSplitter::SetFilter(const std::string& filter)
{
    engines_[0].SetFilter(filter);
    engines_[1].SetFilter(filter);
}

void TelegramSplitter::ResetSplitting()
{
    previous_[0] = previous_[1] = previousData_ = NoEvent();
    list_.Clear();
    feed_ = 0;
    readCount_ = 0;
    for (TemplateEngine& engine : engines_) {
        engine.Clear();
    }
    TemplateEngine::ClearShared();
    // Only here: a re-split counts every change once, a reload that keeps the
    // telegrams keeps counting where it was.
    ResetLineChangeCounts();
}

// The events of one engine's input in a row, handed to the engine as one run: line
// states and events out of view are taken in passing, the run ends before an event
// of the other input, at the slice's end and at the end of the record.
struct TelegramSplitter::Run final : SplitFeed {
    TelegramSplitter& splitter;
    const int input;
    const std::uint32_t slice;
    const std::uint32_t count;
    FeedResult& result;
    LogEvent current;
    bool held; // current is the run's first event, read by Feed
    bool stopped = false; // ended by a read that failed
    bool failed = false; // the list could not take split's line state

    Run(TelegramSplitter& owner, int in, std::uint32_t sl, std::uint32_t n, FeedResult& r, const LogEvent& first)
        : splitter(owner), input(in), slice(sl), count(n), result(r), current(first), held(true)
    {
    }

    bool Next(Item& item) noexcept override
    {
        item.s = &splitter.previous_[input];
        item.p = &splitter.previousData_;
        if (held) {
            held = false;
            item.e = &current;
            return true;
        }
        // Most often the next event is the input's own, already read ahead: split from
        // the read-ahead where it lies (nothing refills it before the next call).
        const std::uint32_t at = splitter.feed_ - splitter.readFirst_;
        if (splitter.feed_ < count && result.read < slice && at < splitter.readCount_) {
            const LogEvent& next = splitter.readAhead_[at];
            if (next.Type() == input) {
                item.e = &next;
                return true;
            }
            // The other input's data event in view ends the run: its own run reads it.
            if (next.Type() <= qvx::common::EventDataB && ((splitter.viewMask_ + 1) & (next.Type() + 1)) != 0)
                return false;
        }
        if (!splitter.ReadNext(current, input, slice, count, result, stopped))
            return false;
        item.e = &current;
        return true;
    }

    bool Applied(const LogEvent& e, int r) noexcept override
    {
        if (!splitter.Applied(e, r)) {
            failed = true;
            return false;
        }
        ++result.read;
        ++splitter.feed_;
        return true;
    }
};

TelegramSplitter::FeedResult TelegramSplitter::Feed(std::uint32_t slice)
{
    FeedResult result;
    if (feed_ == 0) {
        lineState_ = LogEvent();
        lineState_.SetType(qvx::common::EventLineState);
        lineState_.SetValidState(initialLineState_.valid);
        lineState_.SetLogicState(initialLineState_.logic);
    }
    const std::uint32_t count = events_.Count();
    readCount_ = 0;
    // Nothing past the slice is read ahead: the next Feed reads it again.
    readLimit_ = feed_ + std::min(slice, count - std::min(feed_, count));
    LogEvent e;
    bool stopped = false;
    // Each engine's events in a row are one run of split calls (one protected call):
    // the costs of a call into Lua are paid once a run, not once an event.
    while (ReadNext(e, -1, slice, count, result, stopped)) {
        const int input = e.Type();
        Run run(*this, input, slice, count, result, e);
        if (engines_[input].SplitRun(run) == kSplitFailed || run.failed) {
            ReportError(engines_[input].GetError());
            result.failed = true;
            return result;
        }
        if (run.stopped)
            break;
    }
    result.more = !stopped && feed_ < count && result.read >= slice;
    return result;
}

bool TelegramSplitter::ReadNext(LogEvent& e, int input, std::uint32_t slice, std::uint32_t count, FeedResult& result,
                                bool& stopped) noexcept
{
    while (feed_ < count && result.read < slice) {
        if (!ReadEvent(feed_, count, e)) {
            stopped = true;
            return false;
        }
        if (e.Type() <= qvx::common::EventDataB && ((viewMask_ + 1) & (e.Type() + 1)) != 0) {
            // The event of another engine is read again by its own run.
            return input < 0 || e.Type() == input;
        }
        if (e.Type() == qvx::common::EventLineState) {
            CountLineChanges(lineState_, e);
            lineState_ = e;
        }
        ++result.read;
        ++feed_;
    }
    return false;
}

bool TelegramSplitter::ReadEvent(std::uint32_t i, std::uint32_t count, LogEvent& e) noexcept
{
    if (i - readFirst_ >= readCount_) {
        readFirst_ = i;
        const std::uint32_t until = std::min(count, std::max(readLimit_, i + 1));
        readCount_ = events_.ReadSpan(i, std::min(kReadAhead, until - i), readAhead_.data());
        if (readCount_ == 0)
            return false;
    }
    e = readAhead_[i - readFirst_];
    return true;
}

bool TelegramSplitter::Applied(const LogEvent& e, int r) noexcept
{
    const int input = e.Type();
    if (r == kModified) {
        // The line state of nearly every event: the open telegram grows by it.
        UpdateSequence(input);
        previous_[input] = e;
        previousData_ = e;
        return true;
    }
    try {
        switch (r) {
            case kStarted:
            case kStarted | kMarked: StartSequence(input); break;
            case kModified: UpdateSequence(input); break;
            case kCompleted: CloseSequence(input); break;
            case kRemoved: DropSequence(input); break;
            case kStarted | kCompleted:
                StartSequence(input);
                CloseSequence(input);
                break;
            case kSplitFailed: return false;
            default: break;
        }
    } catch (...) {
        // The list could not grow: feeding stops here, with what is cut so far.
        engines_[input].SetError("not enough memory for the telegram list");
        return false;
    }
    previous_[input] = e;
    previousData_ = e;
    return true;
}

void TelegramSplitter::StartSequence(int input)
{
    TemplateEngine& engine = engines_[input];
    const Sequence range{engine.First(), engine.Last()};
    std::int32_t& open = list_.open[input];
    if (!list_.entries.empty() && open >= 0 && static_cast<std::size_t>(open) < list_.entries.size() &&
        range.first != 0) {
        // The telegram the input built so far ends just before the new one.
        Sequence& entry = list_.entries[static_cast<std::size_t>(open)];
        if (entry.first == -1) {
            entry.first = entry.last = range.first - 1;
        } else {
            entry.last = range.first - 1;
        }
    }
    list_.entries.push_back(range);
    open = static_cast<std::int32_t>(list_.entries.size() - 1);
    if (!engine.HasSplitComplete() || open <= 0) {
        return;
    }
    std::int64_t first = -1;
    std::int64_t last = -1;
    if (!engine.CallSplitComplete(open - 1, list_, events_, first, last)) {
        ReportError("Error in split_complete: " + engine.GetError());
        return;
    }
    if (first < 0 || last < 0) {
        return;
    }
    // Checked by the engine: 0 <= first <= last < the entry just opened.
    list_.Erase(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first + 1));
    const std::int64_t removed = last - first + 1;
    for (std::int32_t& o : list_.open) {
        if (o >= first && o <= last) {
            o = -1;
        } else if (o != -1 && o > last) {
            o = static_cast<std::int32_t>(o - removed);
        }
    }
}

bool TelegramSplitter::UpdateSequence(int input)
{
    const std::int32_t open = list_.open[input];
    OpenEntry& cached = openEntry_[input];
    if (cached.entry == nullptr || cached.index != open || cached.removals != list_.removals) {
        if (open < 0 || static_cast<std::size_t>(open) >= list_.entries.size()) {
            return false;
        }
        cached = OpenEntry{open, list_.removals, &list_.entries[static_cast<std::size_t>(open)]};
    }
    *cached.entry = Sequence{engines_[input].First(), engines_[input].Last()};
    return true;
}

void TelegramSplitter::CloseSequence(int input)
{
    if (UpdateSequence(input)) {
        list_.open[input] = -1;
    }
}

void TelegramSplitter::DropSequence(int input)
{
    std::int32_t& open = list_.open[input];
    if (open < 0 || static_cast<std::size_t>(open) >= list_.entries.size()) {
        return;
    }
    std::int32_t& other = list_.open[1 - input];
    if (other != -1 && other > open) {
        --other;
    }
    list_.Erase(static_cast<std::size_t>(open), 1);
    open = -1;
}

void TelegramSplitter::ReportError(const std::string& text)
{
    if (scriptError_) {
        scriptError_(text);
    }
}

} // namespace qvx::protocol
