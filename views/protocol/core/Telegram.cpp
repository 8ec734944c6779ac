/*
 * Rebuilds one telegram from a range of event positions and derives its times. The constructor
 * does all the reading: it copies values, errors and times of one input into vectors and, where no
 * character time is known, follows the direction line around the range to find the extent. The
 * other methods work on these copies alone and need no event source.
 */
#include "views/protocol/core/Telegram.h"

#include "views/protocol/core/EventSource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qvx::protocol {

using qvx::common::LineLevel;
using qvx::common::LogEvent;

namespace {

constexpr int kDirectionLineA = 4;
constexpr int kDirectionLineB = 6;
// How far the line walk looks for the direction line's change.
constexpr std::int64_t kLineWalk = 50;

} // namespace

Telegram::Telegram(EventSource& events, std::int64_t first, std::int64_t last, std::int32_t number,
                   double characterTime, bool lineExtent)
    : number_(number), characterTime_(characterTime)
{
    // Turns away the -1 positions of an unset Sequence and a start beyond the 32 bits that Read
    // takes; the telegram stays empty and TooLong stays false.
    if (first < 0 || last < first || first > 0xFFFFFFFFLL) {
        return;
    }
    // Tested before last is clipped to 32 bits, so the error text gives the range that was asked
    // for.
    if (IsTooLong(first, last)) {
        tooLong_ = true;
        rangeFirst_ = first;
        rangeLast_ = last;
        return;
    }
    last = std::min<std::int64_t>(last, 0xFFFFFFFFLL);
    LogEvent e;
    bool ended = false;
    LogEvent lastRead;
    for (std::int64_t k = first; k <= last; ++k) {
        if (!events.Read(static_cast<std::uint32_t>(k), e)) {
            ended = true;
            break;
        }
        lastRead = e;
        if (k == first) {
            first_ = e;
            last_ = e;
        }
        if (e.Type() == first_.Type()) {
            last_ = e;
            // The value lies in the low bits, the error from bit 13 on: data 0x141 with error 2 is
            // stored as 0x4141, from which Data returns 0x141 and Error returns 2.
            entries_.push_back(static_cast<std::uint16_t>(e.Data() | (e.Error() << 13)));
            times_.push_back(EventSeconds(e));
        }
    }
    // The event times are the fallback; FindLineExtent overwrites only the side for which it finds
    // a change.
    lineStart_ = StartSeconds();
    lineEnd_ = EventSeconds(last_);
    if (lineExtent && !ended && !entries_.empty() && !HasCharacterTime()) {
        // The direction line of the input of the event read last.
        const int line = lastRead.Type() == qvx::common::EventDataB ? kDirectionLineB : kDirectionLineA;
        FindLineExtent(events, static_cast<std::uint32_t>(first), line);
    }
}

void Telegram::FindLineExtent(EventSource& events, std::uint32_t firstPosition, int line)
{
    LogEvent e;
    const std::int64_t lowest = std::max<std::int64_t>(0, static_cast<std::int64_t>(first_.Number()) - kLineWalk);
    for (std::int64_t k = firstPosition; k >= lowest; --k) {
        if (!events.Read(static_cast<std::uint32_t>(k), e)) {
            break;
        }
        // Walking backwards, the first event with the line at 0 is the last idle one before the
        // telegram, so the start is the time of the event after it.
        if (LineLevel(e.GetLineState(), line) == 0) {
            LogEvent next;
            if (events.Read(static_cast<std::uint32_t>(k + 1), next)) {
                lineStart_ = EventSeconds(next);
            }
            break;
        }
    }
    const std::int64_t from = last_.Number();
    // An exclusive bound: with last_ numbered 120 and enough events behind it, positions 120 to
    // 169 are read. Here the idle event's own time becomes the end.
    const std::int64_t highest = std::min<std::int64_t>(events.Count(), from + kLineWalk);
    for (std::int64_t k = from; k < highest; ++k) {
        if (!events.Read(static_cast<std::uint32_t>(k), e)) {
            break;
        }
        if (LineLevel(e.GetLineState(), line) == 0) {
            lineEnd_ = EventSeconds(e);
            break;
        }
    }
}

void Telegram::WriteTooLongText(char* buffer, std::size_t size, std::int64_t number, std::int64_t first,
                                std::int64_t last) noexcept
{
    std::snprintf(buffer, size, "telegram %lld is too long: it spans %lld events of the record, a telegram at most %lld",
                  static_cast<long long>(number), static_cast<long long>(last - first + 1),
                  static_cast<long long>(kMaxTelegramSpan));
}

std::string Telegram::TooLongText(std::int64_t number, std::int64_t first, std::int64_t last)
{
    char text[160];
    WriteTooLongText(text, sizeof text, number, first, last);
    return text;
}

std::string Telegram::TooLongError() const
{
    return TooLongText(number_, rangeFirst_, rangeLast_);
}

std::string Telegram::String() const
{
    std::string s;
    s.reserve(entries_.size());
    for (std::uint16_t v : entries_) {
        s.push_back(static_cast<char>(v & 0xFF));
    }
    return s;
}

bool Telegram::HasCharacterTime() const
{
    // Infinity and NaN count as no character time, just like 0.
    return characterTime_ != 0 && std::isfinite(characterTime_);
}

double Telegram::StartSeconds() const
{
    return EventSeconds(first_);
}

double Telegram::EndSeconds() const
{
    // Adds the duration of the last character: events at 1.000 s and 1.009 s with 0.001 s per
    // character make a length of 0.010 s.
    return EventSeconds(last_) + characterTime_;
}

double Telegram::ShownLengthSeconds() const
{
    return HasCharacterTime() ? LengthSeconds() : lineEnd_ - lineStart_;
}

double Telegram::ShownDistanceSeconds(const Telegram& previous) const
{
    if (HasCharacterTime()) {
        return StartSeconds() - previous.EndSeconds();
    }
    // An empty predecessor has a lineEnd_ of 0, so the distance is then the telegram's own line
    // start.
    return lineStart_ - previous.lineEnd_;
}

} // namespace qvx::protocol
