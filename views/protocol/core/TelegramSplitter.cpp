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
    for (TemplateEngine& engine : engines_) {
        engine.Clear();
    }
    TemplateEngine::ClearShared();
    // Only here: a re-split counts every change once, a reload that keeps the
    // telegrams keeps counting where it was.
    ResetLineChangeCounts();
}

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
    LogEvent e;
    while (feed_ < count) {
        if (result.read >= slice) {
            result.more = true;
            break;
        }
        if (!events_.Read(feed_, e)) {
            break;
        }
        if (e.Type() == qvx::common::EventLineState) {
            CountLineChanges(lineState_, e);
            lineState_ = e;
        } else if (e.Type() <= qvx::common::EventDataB && ((viewMask_ + 1) & (e.Type() + 1)) != 0) {
            if (!FeedEvent(e)) {
                result.failed = true;
                break;
            }
        }
        ++result.read;
        ++feed_;
    }
    return result;
}

bool TelegramSplitter::FeedEvent(const LogEvent& e)
{
    const int input = e.Type();
    const int r = engines_[input].ApplyLineState(e, previous_[input], previousData_, list_);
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
        case kSplitFailed: ReportError(engines_[input].GetError()); return false;
        default: break;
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
    list_.entries.erase(list_.entries.begin() + first, list_.entries.begin() + last + 1);
    ++list_.removals;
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
    if (open < 0 || static_cast<std::size_t>(open) >= list_.entries.size()) {
        return false;
    }
    list_.entries[static_cast<std::size_t>(open)] = Sequence{engines_[input].First(), engines_[input].Last()};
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
    list_.entries.erase(list_.entries.begin() + open);
    ++list_.removals;
    open = -1;
}

void TelegramSplitter::ReportError(const std::string& text)
{
    if (scriptError_) {
        scriptError_(text);
    }
}

} // namespace qvx::protocol
