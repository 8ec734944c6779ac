#pragma once
// The split side of a protocol template: a Lua state that holds the template, calls its
// split function for every data event of one input and keeps the telegram under
// construction as a range of event positions and its bytes.

#include "libqvxcommon/core/LogEvent.h"
#include "views/protocol/core/SequenceList.h"

#include <lua.hpp>

#include <cstdint>
#include <string>

namespace qvx::protocol {

class EventSource;

// What hands an engine a run of events that it splits within one protected call: the
// feed loop. Neither function may throw; both run between two calls of split.
class SplitFeed {
public:
    struct Item {
        const qvx::common::LogEvent* e = nullptr; // the event to split
        const qvx::common::LogEvent* s = nullptr; // the previous event of its input
        const qvx::common::LogEvent* p = nullptr; // the previous data event of either input
    };
    // The next event for this engine; false ends the run.
    virtual bool Next(Item& item) noexcept = 0;
    // split's line state for the event, already applied to the telegram; false ends
    // the run.
    virtual bool Applied(const qvx::common::LogEvent& e, int r) noexcept = 0;

protected:
    ~SplitFeed() = default;
};

class TemplateEngine {
public:
    TemplateEngine();
    ~TemplateEngine();
    TemplateEngine(const TemplateEngine&) = delete;
    TemplateEngine& operator=(const TemplateEngine&) = delete;

    void SetModulePath(const std::string& path) { modulePath_ = path; }
    const std::string& GetModulePath() const { return modulePath_; }

    // A new state with the template's main chunk run in it; false with the reason in the
    // error text ("Empty script", the Lua message).
    bool Load(const std::string& text);

    // Calls split for event e (s: the previous event of this input, p: the previous data
    // event of either input; type 255 before the first) and applies the line state it
    // returned to the telegram under construction. kSplitFailed when the call failed.
    int ApplyLineState(const qvx::common::LogEvent& e, const qvx::common::LogEvent& s, const qvx::common::LogEvent& p,
                       const SequenceList& list);
    // ApplyLineState for every event the feed hands over, all in one protected call:
    // the template sees the same calls, each with a budget of its own. kSplitFailed
    // when a call failed (the feed had every event before it), else the last line
    // state (kUnchanged for an empty run).
    int SplitRun(SplitFeed& feed);
    int CallSplit(const qvx::common::LogEvent& e, const qvx::common::LogEvent& s, const qvx::common::LogEvent& p,
                  const std::string& bytes, const SequenceList& list);

    // Calls split_complete(n). A table of two integers 0 <= first <= last <= n names the
    // entries to remove; any other table of two values is an error, anything else
    // removes nothing. first and last stay -1 then.
    bool CallSplitComplete(std::int64_t n, const SequenceList& list, EventSource& events, std::int64_t& first,
                           std::int64_t& last);

    void Clear();
    // Inline: the split of nearly every event ends here.
    void AddEvent(const qvx::common::LogEvent& e)
    {
        bytes_.push_back(static_cast<char>(e.Data() & 0xFF));
        last_ = static_cast<std::int32_t>(e.Number());
        if (first_ == -1)
            first_ = last_;
    }

    void SetFilter(const std::string& filter)
    {
        filter_ = filter;
        filterKept_ = false;
    }
    const std::string& GetFilter() const { return filter_; }
    void SetFilters(const std::string& filters) { filters_ = filters; }
    const std::string& GetFilters() const { return filters_; }
    void SetError(const std::string& text) { error_ = text; }
    const std::string& GetError() const { return error_; }
    bool HasSplitComplete() const { return hasSplitComplete_; }
    std::int32_t First() const { return first_; }
    std::int32_t Last() const { return last_; }
    const std::string& Bytes() const { return bytes_; }
    bool IsLoaded() const { return loaded_; }
    // The split calls made without the count hook since the load (a straight split).
    std::uint64_t StraightCalls() const { return straightCalls_; }

    // Empties the process-wide store behind the table shared.
    static void ClearShared();

private:
    friend struct SplitCall;
    friend int SplitArguments(lua_State* L, TemplateEngine& engine, bool& readsBytes);
    friend struct SplitRunState;

    // The telegram after split returned r for e (bytes_ without e's byte).
    void ApplyResult(const qvx::common::LogEvent& e, int r);
    bool Runnable();

    std::int32_t first_ = -1;
    std::int32_t last_ = -1;
    std::string bytes_;
    lua_State* state_ = nullptr;
    std::string error_;
    std::string filter_;
    std::string filters_;
    std::string modulePath_;
    // What split takes: its arguments past these are never pushed, so a split without
    // bytes never copies the telegram (which may grow as long as the record).
    const void* splitFunction_ = nullptr;
    int splitArguments_ = 5;
    // A split that never reads its bytes gets nil there: the string is not made.
    bool splitReadsBytes_ = true;
    // The split runs straight (FunctionRunsStraight, its bytes and filter unread): its
    // length in instructions, else 0. While its upvalues hold only numbers, booleans
    // and nils it cannot outrun the budget, and runs without the count hook.
    int splitStraightLength_ = 0;
    // The split last found straight with such upvalues; null once other Lua code has
    // run in the state (anything but a straight split may have changed them).
    const void* straightSplit_ = nullptr;
    std::uint64_t straightCalls_ = 0;
    // The list and events that the state's sequences table reads, as last set: set again
    // only when they change (a split_complete per telegram).
    const SequenceList* sequenceList_ = nullptr;
    EventSource* sequenceEvents_ = nullptr;
    qvx::common::LogEvent marked_;
    bool isMarked_ = false;
    bool hasSplitComplete_ = false;
    // The registry reference of the name "split_complete" (LUA_NOREF: none kept).
    int splitCompleteName_ = LUA_NOREF;
    // The filter as a Lua string in the registry, made by the first run that passes it
    // to split after a change: a run is about one telegram long.
    int filterReference_ = LUA_NOREF;
    bool filterKept_ = false;
    bool loaded_ = false;
};

} // namespace qvx::protocol
