/*
 * Reads the number typed into the goto dialog and turns it into a target address within the view.
 * Both kinds of jump end in AbsoluteGotoTarget, which holds the range check.
 */
#include "views/data/core/GotoInput.h"

#include "libqvxcommon/core/NumberText.h"

#include <cstdint>
#include <limits>

namespace qvx::app::dataview {

std::int64_t ReadGotoValue(std::string_view text, int radix)
{
    if (radix != 2 && radix != 16)
        radix = 10;
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (radix == 16 && i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        i += 2;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        // The first character that is no digit in this radix ends the number: "12a" is 12 in radix
        // 10 and 298 in radix 16.
        const int digit = qvx::common::HexDigitValue(text[i]);
        if (digit < 0 || digit >= radix)
            break;
        // Tested by division before the multiplication, because signed overflow would be
        // undefined.
        if (value > (kMax - digit) / radix)
            return kMax;
        value = value * radix + digit;
    }
    return value;
}

std::optional<std::uint32_t> AbsoluteGotoTarget(std::int64_t address, std::uint32_t count)
{
    // A negative target goes to the start of the view instead of being refused.
    if (address < 0)
        address = 0;
    if (address > static_cast<std::int64_t>(count))
        return std::nullopt;
    return static_cast<std::uint32_t>(address);
}

std::optional<std::uint32_t> RelativeGotoTarget(std::uint32_t cursorAddress, std::int64_t distance, std::uint32_t count)
{
    // Both fit: the distance saturates at 63 bits and the address has 32.
    const std::int64_t target = distance > std::numeric_limits<std::int64_t>::max() - cursorAddress
        ? std::numeric_limits<std::int64_t>::max()
        : std::int64_t{cursorAddress} + distance;
    return AbsoluteGotoTarget(target, count);
}

} // namespace qvx::app::dataview
