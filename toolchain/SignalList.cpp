#include "toolchain/SignalList.h"

namespace qvx::app {

namespace {

// The line an item names, or 0. Digits are read only as far as a number can
// still name a line, so a long run of digits cannot overflow.
int LineOf(std::string_view item, SignalListRule rule)
{
    std::size_t i = 0;
    if (rule == SignalListRule::WholeNumber && i < item.size() && item[i] == '+') {
        ++i;
    }
    const std::size_t firstDigit = i;
    long n = 0;
    while (i < item.size() && item[i] >= '0' && item[i] <= '9') {
        if (n <= 8) {
            n = n * 10 + (item[i] - '0');
        }
        ++i;
    }
    if (i == firstDigit || (rule == SignalListRule::WholeNumber && i != item.size())) {
        return 0;
    }
    return n >= 1 && n <= 8 ? static_cast<int>(n) : 0;
}

} // namespace

SignalList ParseSignalList(std::string_view text, SignalListRule rule)
{
    SignalList list;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t comma = text.find(',', pos);
        const std::string_view item = text.substr(pos, comma == std::string_view::npos ? text.npos : comma - pos);
        if (const int line = LineOf(item, rule)) {
            list.lines = static_cast<std::uint8_t>(list.lines | (1u << (line - 1)));
        } else if (!item.empty()) {
            list.ignored.emplace_back(item);
        }
        if (comma == std::string_view::npos) {
            return list;
        }
        pos = comma + 1;
    }
}

} // namespace qvx::app
