#pragma once

namespace qvx::app::sw {

// Puts the process-wide state of the part code back to the start: the line table
// (names, aliases, use flags), the data part counts, the display flags and the text
// measurer. For tests, between circuits, when no part is alive.
void ResetModelState();

} // namespace qvx::app::sw
