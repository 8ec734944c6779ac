#pragma once

#include "libqvxcommon/core/LogEvent.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qvx::app::eventview {

using qvx::common::LogEvent;

// The time a search's last watch.start term saw. It belongs to one search:
// every rule starts at 0, so a rule without watch.start never depends on an
// earlier search.
struct WatchStartTime {
    uint64_t nanoseconds = 0;
};

// One term of a pattern rule, tested against one event.
class MatchObject {
public:
    virtual ~MatchObject() = default;
    // 1 the event fulfils the term, 0 it does not, -1 the whole rule starts again.
    virtual int Match(const LogEvent& event, WatchStartTime& watch) const = 0;

    bool isAnd = false; // the term belongs to an AND line
    bool isLast = true; // the last term of its line
};

// A data byte of one input: the whole 9-bit value, or (mask) every bit of the value set.
class MatchObject_Data : public MatchObject {
public:
    MatchObject_Data(int channel, unsigned value, bool mask) : channel_(channel), value_(value), mask_(mask) {}
    int Match(const LogEvent& event, WatchStartTime& watch) const override;

private:
    int channel_; // 0 input A, 1 input B
    unsigned value_;
    bool mask_;
};

// Any data byte of one input.
class MatchObject_DataAll : public MatchObject {
public:
    explicit MatchObject_DataAll(int channel) : channel_(channel) {}
    int Match(const LogEvent& event, WatchStartTime& watch) const override;

private:
    int channel_;
};

// A line error of one input: 1 framing, 2 parity, 3 break.
class MatchObject_Error : public MatchObject {
public:
    MatchObject_Error(int code, int channel) : code_(code), channel_(channel) {}
    int Match(const LogEvent& event, WatchStartTime& watch) const override;

private:
    int code_;
    int channel_;
};

// A line that is valid with the expected logic bit, in any event.
class MatchObject_LevelValid : public MatchObject {
public:
    MatchObject_LevelValid(uint8_t mask, uint8_t expected) : mask_(mask), expected_(expected) {}
    int Match(const LogEvent& event, WatchStartTime& watch) const override;

private:
    uint8_t mask_; // 1 << line
    uint8_t expected_; // the expected logic bit << line
};

// A line that is not valid, in any event.
class MatchObject_LevelInvalid : public MatchObject {
public:
    explicit MatchObject_LevelInvalid(uint8_t mask) : mask_(mask) {}
    int Match(const LogEvent& event, WatchStartTime& watch) const override;

private:
    uint8_t mask_;
};

// Always fulfilled; remembers the event's time for the watch.time terms.
class MatchObject_WatchStart : public MatchObject {
public:
    int Match(const LogEvent& event, WatchStartTime& watch) const override;
};

// Fulfilled while less than the limit has passed since watch.start; else the rule starts again.
class MatchObject_WatchLesser : public MatchObject_WatchStart {
public:
    explicit MatchObject_WatchLesser(uint64_t limit) : limit_(limit) {}
    int Match(const LogEvent& event, WatchStartTime& watch) const override;
    uint64_t Limit() const { return limit_; }

protected:
    // Time since watch.start; an event before it counts as none (never wraps).
    static uint64_t Elapsed(const LogEvent& event, const WatchStartTime& watch)
    {
        return event.Timestamp() >= watch.nanoseconds ? event.Timestamp() - watch.nanoseconds : 0;
    }
    uint64_t limit_; // nanoseconds
};

// Fulfilled once more than the limit has passed since watch.start; else the rule starts again.
class MatchObject_WatchGreater : public MatchObject_WatchLesser {
public:
    using MatchObject_WatchLesser::MatchObject_WatchLesser;
    int Match(const LogEvent& event, WatchStartTime& watch) const override;
};

// A compiled pattern rule: lines of terms, fulfilled line after line by the
// events fed to Match in record order. All terms of an AND line must hold for
// one event, one term of an OR line is enough; one event may fulfil several
// lines in a row; events that fulfil nothing leave the position; only the
// time terms send the rule back to its first line. Match allocates nothing.
class SearchRule {
public:
    using Line = std::vector<std::unique_ptr<MatchObject>>;

    // True on the event that completes the last line. After true the rule
    // stays complete; Reset starts it again.
    bool Match(const LogEvent& event);
    // Back to the first term of the first line.
    void Reset();
    // A new search with this rule: Reset, and the watch time back to 0.
    void Restart();
    // Takes the terms as the new last line, then resets.
    void AddLine(Line terms);
    bool IsEmpty() const { return lines_.empty(); }
    std::size_t LineCount() const { return lines_.size(); }
    const std::vector<Line>& Lines() const { return lines_; }
    void Clear();

private:
    std::vector<Line> lines_;
    std::size_t line_ = 0;
    std::size_t term_ = 0;
    WatchStartTime watch_;
};

} // namespace qvx::app::eventview
