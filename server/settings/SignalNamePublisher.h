#pragma once

#include <string>

namespace qvx::common {
class LogInfo;
}

namespace qvx::app {

class AnalyzerSettings;

// Hands the eight line names (each up to its first "|") and the mask of recorded signals to the viewers:
// names 1..8 into the record information, the mask as its event mask, then one
// step of the settings counter. A name too long for its slot is cut (at a
// character boundary) with a trace line; nothing here throws.
void PublishSignalNames(const AnalyzerSettings& settings, qvx::common::LogInfo& info);

// The text cut to at most `maxBytes` bytes of UTF-8 without splitting a character.
std::string CutUtf8(const std::string& text, size_t maxBytes);

} // namespace qvx::app
