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

double ReadNumber(const std::string& item)
{
    char* end = nullptr;
    double v = std::strtod(item.c_str(), &end);
    return end == item.c_str() || !std::isfinite(v) ? 0.0 : v;
}

int64_t Truncate(double v)
{
    if (v >= 9.2e18)
        return INT64_MAX;
    if (v <= -9.2e18)
        return INT64_MIN;
    return static_cast<int64_t>(v);
}

} // namespace

void ParseRange(const std::string& text, int32_t kind, PassRange& range)
{
    std::vector<std::string> items = SplitText(text, ',');
    if (kind == 1) {
        // Seconds go straight into nanoseconds: through a double, 0.000065 s is 64,999 ns.
        const int64_t from = common::ParseLeadingDecimalSeconds(items[0]);
        const int64_t to = items.size() > 1 ? common::ParseLeadingDecimalSeconds(items[1]) : 0;
        if (from < to) {
            range.kind = kind;
            range.fromNs = from;
            range.toNs = to;
        }
        return;
    }
    double from = ReadNumber(items[0]);
    double to = items.size() > 1 ? ReadNumber(items[1]) : 0.0;
    if (from < to) {
        range.kind = kind;
        range.from = from;
        range.to = to;
    }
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
    if (from > to)
        std::swap(from, to);
    // Times and event numbers are unsigned in the stream: a bound below 0 or
    // past the event number's 32 bits must not wrap when compared.
    const int64_t top = range.kind == 2 ? int64_t{UINT32_MAX} : INT64_MAX;
    from = std::clamp<int64_t>(from, 0, top);
    to = std::clamp<int64_t>(to, 0, top);
    state_ = State{mask, range.kind, from, to, 0, 0};
}

LogEvent PassFilter::Output(const LogEvent& event) const
{
    if (mask_ > kPassLines)
        return event;
    LogEvent copy = event;
    copy.SetLogicState(static_cast<uint8_t>(copy.LogicState() & mask_));
    copy.SetValidState(static_cast<uint8_t>(copy.ValidState() & mask_));
    return copy;
}

} // namespace qvx::app
