#pragma once

#include <optional>

namespace qvx::app {

// What a step of qvx_record's run gives back: the exit code that ends the
// run (an informational answer or an error), or nothing: the run goes on.
using StepOutcome = std::optional<int>;

} // namespace qvx::app
