/*
 * Converts a whole text to a 32-bit integer or gives nullopt, also for an empty text, a lone sign
 * or trailing blanks.
 */
#include "server/settings/DecimalText.h"

#include <limits>

namespace qvx::app {

std::optional<std::int32_t> ParseDecimal(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    // Collected as a negative number, which has room for the lowest value.
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 - (c - '0');
        // Testing after each digit keeps the 64-bit value from overflowing, however long the text.
        // "2147483648" passes here as -2147483648 and is refused below, once its sign is turned.
        if (value < std::numeric_limits<std::int32_t>::min())
            return std::nullopt;
    }
    if (!negative) {
        value = -value;
        if (value > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

} // namespace qvx::app
