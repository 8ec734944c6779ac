#pragma once

#include "toolchain/Arguments.h"

#include <string>
#include <vector>

namespace qvx::app {

// Steps every stream tool takes before reading its input: stop signals, the
// command line (usage and -1 on a false parse) and the version exit. Returns
// -2 when the tool goes on, else its exit code.
int StartTool(Arguments& args);

// Splits at every separator; an empty text gives one empty item.
std::vector<std::string> SplitText(const std::string& text, char separator);

// The items quoted for a message: "a", "b" and "c".
std::string QuotedList(const std::vector<std::string>& items);

} // namespace qvx::app
