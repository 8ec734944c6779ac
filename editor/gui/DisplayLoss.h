#pragma once

#include <functional>

namespace qvx::editor {

// When the connection to the X display is lost (the desktop session ends
// with it), the toolkit ends the program at once, in the middle of whatever
// it did. `last` runs before the program ends that way; it must not touch
// the display. Nothing happens on a display that is not X11.
void RunBeforeDisplayLoss(std::function<void()> last);

} // namespace qvx::editor
