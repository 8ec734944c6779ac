#pragma once
// The feed loop of the protocol view without a window: hands the record's data events
// to the engine of their input, keeps the sequence list in step with the line states
// the template returns, and counts the line changes. The view's frame owns one and
// calls Feed from its update cycle; the driver and the benchmark call it in a loop.

#include "libqvxcommon/core/LogEvent.h"
#include "views/protocol/core/SequenceList.h"
#include "views/protocol/core/TemplateEngine.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace qvx::protocol {

class EventSource;

class TelegramSplitter {
public:
    explicit TelegramSplitter(EventSource& events);

    // Called with the engine's error text when a split fails (feeding stops at that
    // event) or with "Error in split_complete: " and the reason.
    void OnScriptError(std::function<void(const std::string&)> handler) { scriptError_ = std::move(handler); }

    void SetModulePath(const std::string& path);
    // Loads the text into both engines (carriage returns removed); false with the
    // error in EngineError. On success both ranges are cleared.
    bool Load(const std::string& text);
    const std::string& EngineError() const { return engines_[0].GetError(); }
    const std::string& Filters() const { return engines_[0].GetFilters(); }
    void SetFilter(const std::string& filter);
    // 0 input A only, 1 input B only, 2 both.
    void SetViewMask(int mask) { viewMask_ = mask; }
    int ViewMask() const { return viewMask_; }
    void SetInitialLineState(qvx::common::LineState state) { initialLineState_ = state; }

    // Forgets every telegram, the line-change counts and the shared store; feeding
    // starts again at event 0.
    void ResetSplitting();

    struct FeedResult {
        std::uint32_t read = 0; // events read in this call
        bool more = false; // the slice ended with events still waiting
        bool failed = false; // a split failed; the same event is tried at the next call
    };
    // Reads at most slice events from the feed position on.
    FeedResult Feed(std::uint32_t slice);

    const SequenceList& Sequences() const { return list_; }
    std::uint32_t FeedPosition() const { return feed_; }
    TemplateEngine& Engine(int input) { return engines_[input & 1]; }

private:
    struct Run;
    // The next event to split from the feed position on (of `input` only, when it is
    // 0 or 1), taking line states and events out of view in passing.
    bool ReadNext(qvx::common::LogEvent& e, int input, std::uint32_t slice, std::uint32_t count, FeedResult& result,
                  bool& stopped) noexcept;
    // Event i (below count) through the read-ahead: the record is read in spans.
    bool ReadEvent(std::uint32_t i, std::uint32_t count, qvx::common::LogEvent& e) noexcept;
    // The sequence list after the engine of e's input applied r.
    bool Applied(const qvx::common::LogEvent& e, int r) noexcept;
    void StartSequence(int input);
    bool UpdateSequence(int input);
    void CloseSequence(int input);
    void DropSequence(int input);
    void ReportError(const std::string& text);

    EventSource& events_;
    TemplateEngine engines_[2];
    SequenceList list_;
    // The entry each input builds, as found at its index: an event adds to it far more
    // often than the list changes, and the deque keeps its entries in place while it
    // grows, so the address holds until entries are removed.
    struct OpenEntry {
        std::int32_t index = -1;
        std::uint64_t removals = 0;
        Sequence* entry = nullptr;
    };
    OpenEntry openEntry_[2];
    int viewMask_ = 0;
    std::uint32_t feed_ = 0;
    qvx::common::LogEvent previous_[2];
    qvx::common::LogEvent previousData_;
    qvx::common::LogEvent lineState_;
    qvx::common::LineState initialLineState_;
    std::function<void(const std::string&)> scriptError_;
    // The events read ahead of the feed position, within one Feed call only (a new
    // record may stand behind the same positions at the next call).
    // Large spans: a read of the record costs a call into the system.
    static constexpr std::uint32_t kReadAhead = 4096;
    std::array<qvx::common::LogEvent, kReadAhead> readAhead_;
    std::uint32_t readFirst_ = 0;
    std::uint32_t readCount_ = 0;
    std::uint32_t readLimit_ = 0; // the feed position where the running Feed ends at the latest
};

} // namespace qvx::protocol
