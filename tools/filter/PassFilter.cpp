/*
 * Reads the text of a range and prepares the filter's state for the event loop. ParseRange splits
 * the text, stores the bounds in a PassRange and has RangeNote word any difference between text
 * and result. The PassFilter constructor then turns those bounds into integers that the inline
 * tests in the header can cast to unsigned types. Output applies the line mask to events that are
 * not copied unchanged.
 */
#include "tools/filter/PassFilter.h"

#include "libqvxcommon/core/NumberText.h"
#include "tools/common/ToolMain.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace qvx::app {

namespace {

// Uses the leading number: "12abc" gives 12 and "abc" gives 0. Infinity and NaN also become 0, so
// later comparisons and conversions see finite values.
double ReadNumber(const std::string& item)
{
    char* end = nullptr;
    double v = std::strtod(item.c_str(), &end);
    return end == item.c_str() || !std::isfinite(v) ? 0.0 : v;
}

// Converting a double outside the int64_t range is undefined, so large values are pinned first.
// The limit 9.2e18 lies just below 2^63, about 9.22e18.
int64_t Truncate(double v)
{
    if (v >= 9.2e18)
        return INT64_MAX;
    if (v <= -9.2e18)
        return INT64_MIN;
    return static_cast<int64_t>(v);
}

// A whole number of the kind (an empty item is the documented 0).
bool IsCleanNumber(const std::string& item, int32_t kind)
{
    if (item.empty())
        return true;
    // Time items are checked by the decimal seconds parser and not by strtod, to match the way
    // ParseRange reads them.
    if (kind == 1)
        return common::ParseDecimalSeconds(item, common::kOptionDecimal).has_value();
    char* end = nullptr;
    const double v = std::strtod(item.c_str(), &end);
    return end == item.c_str() + item.size() && std::isfinite(v);
}

// Joins the remarks with "; " and ends with the outcome. For "5,10,15" as event numbers the result
// is "only the first two numbers count; the range as read is taken". An empty return means there
// is nothing to warn about.
std::string RangeNote(const std::vector<std::string>& items, int32_t kind, bool set)
{
    std::vector<std::string> notes;
    std::vector<std::string> bad;
    for (std::size_t i = 0; i < items.size() && i < 2; ++i)
        if (!IsCleanNumber(items[i], kind))
            bad.push_back(items[i]);
    if (!bad.empty())
        notes.push_back(QuotedList(bad) + (bad.size() == 1 ? " is no number" : " are no numbers") +
                        " (a leading number counts, else 0)");
    if (items.size() > 2)
        notes.push_back("only the first two numbers count");
    // An unset range adds a remark here, so a rejected range is reported even when both items are
    // clean numbers.
    if (!set)
        notes.push_back(items.size() < 2 || items[1].empty() ? "a range needs two numbers"
                                                             : "the first number must be below the second");
    if (notes.empty())
        return {};
    std::string text;
    for (const std::string& note : notes)
        text += (text.empty() ? "" : "; ") + note;
    return text + (set ? "; the range as read is taken" : "; no range is set, every event passes it");
}

} // namespace

std::string ParseRange(const std::string& text, int32_t kind, PassRange& range)
{
    std::vector<std::string> items = SplitText(text, ',');
    bool set = false;
    if (kind == 1) {
        // Seconds go straight into nanoseconds: through a double, 0.000065 s is 64,999 ns.
        const int64_t from = common::ParseLeadingDecimalSeconds(items[0]);
        // A missing second item counts as 0, so a lone "7" fails the from < to test and sets
        // nothing. Equal bounds fail it too.
        const int64_t to = items.size() > 1 ? common::ParseLeadingDecimalSeconds(items[1]) : 0;
        if (from < to) {
            range.kind = kind;
            range.fromNs = from;
            range.toNs = to;
            set = true;
        }
    } else {
        double from = ReadNumber(items[0]);
        double to = items.size() > 1 ? ReadNumber(items[1]) : 0.0;
        // Compared as doubles before truncation: "1.2,1.8" is accepted, and the constructor later
        // makes it 1 to 1, which passes event number 1.
        if (from < to) {
            range.kind = kind;
            range.from = from;
            range.to = to;
            set = true;
        }
    }
    return RangeNote(items, kind, set);
}

PassFilter::PassFilter(int32_t mask, const PassRange& range) : mask_(mask)
{
    int64_t from = 0;
    int64_t to = 0;
    if (range.kind == 1) {
        from = range.fromNs;
        to = range.toNs;
    } else if (range.kind == 2) {
        from = Truncate(range.from);
        to = Truncate(range.to);
    }
    // PassRange is a plain struct that a caller can fill in any order, and the inclusive tests
    // need from to be the lower bound.
    if (from > to)
        std::swap(from, to);
    // Times and event numbers are unsigned in the stream: a bound below 0 or
    // past the event number's 32 bits must not wrap when compared.
    const int64_t top = range.kind == 2 ? int64_t{UINT32_MAX} : INT64_MAX;
    // Example for event numbers: -5 becomes 0 and 5000000000 becomes 4294967295. Without this, -1
    // cast to 32 bits would turn into the highest event number.
    from = std::clamp<int64_t>(from, 0, top);
    to = std::clamp<int64_t>(to, 0, top);
    // The previous line bytes start at 0, so a first line-state event counts as a change of each
    // line whose logic or valid bit is set.
    state_ = State{mask, range.kind, from, to, 0, 0};
}

LogEvent PassFilter::Output(const LogEvent& event) const
{
    // Values above 0xFF mean that a data bit is set. WritesUnchanged makes the same test, and the
    // two must agree because the main loop skips Output when it is true.
    if (mask_ > kPassLines)
        return event;
    LogEvent copy = event;
    // Mask 0x05 turns logic state 0x0F into 0x05. Only the copy changes; Classify has already kept
    // the full bytes for comparison with the next event.
    copy.SetLogicState(static_cast<uint8_t>(copy.LogicState() & mask_));
    copy.SetValidState(static_cast<uint8_t>(copy.ValidState() & mask_));
    return copy;
}

} // namespace qvx::app
