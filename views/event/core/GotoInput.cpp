/*
 * Reads the goto dialog's number and time texts and turns a number or distance into a list row, or
 * into nothing when no such row exists.
 */
#include "views/event/core/GotoInput.h"

#include "libqvxcommon/core/NumberText.h"

namespace qvx::app::eventview {

std::int64_t ReadEventNumber(std::string_view text)
{
    return qvx::common::ParseLeadingInt64(text);
}

std::optional<std::uint64_t> ReadGotoTime(std::string_view text)
{
    bool digit = false;
    for (const char c : text)
        digit = digit || (c >= '0' && c <= '9');
    if (!digit)
        return std::nullopt;
    const std::int64_t ns = qvx::common::ParseLeadingDecimalSeconds(text);
    // A negative time has to go before the cast, which would turn it into a huge unsigned one.
    if (ns < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(ns);
}

std::optional<int> AbsoluteTarget(std::int64_t number, int rowCount)
{
    if (number < 0 || number >= rowCount)
        return std::nullopt;
    return static_cast<int>(number);
}

std::optional<int> RelativeTarget(std::uint32_t cursorNumber, std::int64_t distance, int rowCount)
{
    // Cursor 3 and distance -5 give -2, which the range check refuses.
    return AbsoluteTarget(static_cast<std::int64_t>(cursorNumber) + distance, rowCount);
}

} // namespace qvx::app::eventview
