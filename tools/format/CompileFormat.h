#pragma once

#include "export/ExportFormat.h"

#include <string>

namespace qvx::app {

// The formatter's default format: number, time, type and change text, tab-separated.
inline constexpr const char* kDefaultFormat = "P#009T#009t#009a";

// Builds the columns of a format string into the format: one letter per column,
// "%" binary and "@" text mode, "#ddd" a byte, "[...]" a date format, "xN" the
// level of line N, "i" the default columns; any other character is copied.
// With lineFeed a line end closes every row (text mode only). False on a bad
// "#ddd", a date letter outside the allowed set, a missing "]", "x0" or "x9".
bool CompileFormat(const std::string& format, bool lineFeed, ExportFormat& target);

// A -s list "DCD,RxD,...": split at ',', every item kept (an empty one in
// the middle stays an empty name), lines without an item get an empty name.
// An empty text changes nothing. Returns how many names were given.
std::size_t SetSignalNameList(const std::string& text, ExportFormat& target);

} // namespace qvx::app
