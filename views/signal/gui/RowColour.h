#pragma once

#include "views/signal/core/SignalRows.h"

#include <wx/colour.h>

namespace qvx::app::signal {

// The toolkit's colour for a row's colour setting.
inline wxColour ToColour(const Rgb& c)
{
    return wxColour(c.red, c.green, c.blue);
}

} // namespace qvx::app::signal
