#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qvx::app::sw {

// Circuit files ("qvxdrw") are far smaller than this; a larger file is refused.
inline constexpr std::size_t kCircuitFileLimit = 16u << 20;

struct CircuitFileText {
    bool ok = false;
    // The circuit text without carriage returns (files with CRLF line ends read as
    // LF); bytes that are not UTF-8 are left to the circuit reader's Windows-1252 rule.
    std::string text;
    // Why the file was not read, to follow its name in a message.
    std::string error;
};

CircuitFileText ReadCircuitFile(const std::string& path);

// Writes the circuit text (UTF-8) to a temporary file and renames it over the
// file, so that a failed write leaves the old circuit as it was.
bool WriteCircuitFile(const std::string& path, std::string_view text, std::string& error);

} // namespace qvx::app::sw
