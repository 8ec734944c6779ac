/*
 * Writes a byte address as decimal or split hex into a member buffer, which even ten decimal
 * digits fit.
 */
#include "views/data/core/AddressFormat.h"

#include <cstdio>

namespace qvx::app::dataview {

const char* AddressFormat::Format(std::uint32_t address)
{
    if (decimal_)
        std::snprintf(text_, sizeof text_, "%08u", address);
    else
        std::snprintf(text_, sizeof text_, "%04X:%04X", address >> 16, address & 0xFFFFu);
    return text_;
}

} // namespace qvx::app::dataview
