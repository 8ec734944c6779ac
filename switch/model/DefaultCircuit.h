#pragma once

#include <string_view>

namespace qvx::app::sw {

// The analyzer's factory 1:1 wiring as circuit text: every input line wired to the
// output of the same name, TxD also to receiver A and RxD also to receiver B.
extern const std::string_view kDefaultCircuitText;

} // namespace qvx::app::sw
