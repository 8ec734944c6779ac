#pragma once

#include <string>

namespace qvx::app::sw {

// A user-visible text through the program's catalogue, as UTF-8.
std::string Tr(const char* text);

} // namespace qvx::app::sw
