#pragma once

#include <string>

namespace qvx::common {

// The program version, "7.0.12"; the long form adds the build's revision text.
std::string GetVersionText(bool longForm = false);

} // namespace qvx::common
