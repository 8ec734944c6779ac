#pragma once

#include <functional>
#include <string>

namespace qvx::app {

// Where the settings code reports what it refused or corrected. The server points
// this at its debug trace; until then lines go to standard error.
using SettingsTraceSink = std::function<void(const std::string& line)>;

// Replaces the sink and returns the previous one (tests restore it).
SettingsTraceSink SetSettingsTraceSink(SettingsTraceSink sink);

void SettingsTrace(const std::string& line);

} // namespace qvx::app
