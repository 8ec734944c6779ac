/*
 * Turns the entry chosen by byNumber into a telegram number or a time in nanoseconds; the other
 * entry is ignored, and kind stays kNone unless the parse succeeds.
 */
#include "views/protocol/view/GotoTarget.h"

#include "libqvxcommon/core/NumberText.h"

#include <string>

namespace qvx::protocol {

GotoTarget ReadGotoTarget(bool byNumber, std::string_view number, std::string_view seconds)
{
    GotoTarget target;
    if (byNumber) {
        const std::optional<std::int64_t> n = qvx::common::ParseDecimal(number, {.minus = false});
        if (n) {
            target.kind = GotoTarget::kNumber;
            target.number = *n;
        }
        return target;
    }
    std::string text(seconds);
    // Only the first comma is replaced: "1,5" is parsed as "1.5".
    if (const std::size_t comma = text.find(','); comma != std::string::npos)
        text[comma] = '.';
    // "," alone, "." alone and the empty text carry no digit.
    if (text.find_first_of("0123456789") == std::string::npos)
        return target;
    const std::optional<std::int64_t> ns = qvx::common::ParseDecimalSeconds(text, {.minus = false});
    if (ns) {
        target.kind = GotoTarget::kTime;
        target.ns = *ns;
    }
    return target;
}

} // namespace qvx::protocol
