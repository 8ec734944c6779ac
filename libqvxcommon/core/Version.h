#pragma once

#include <string>

namespace qvx::common {

// The program version: "7.0.12" (record headers, user data folder name) when
// shortForm, else the long form with the build's revision text (about box, traces).
std::string GetVersionText(bool shortForm = true);

} // namespace qvx::common
