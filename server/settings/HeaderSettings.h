#pragma once

#include <string>
#include <vector>

namespace qvx::common {
class RecordHeader;
}

namespace qvx::app {

class AnalyzerSettings;

// Takes the line a record header tells into the settings, as a project's keys
// are taken: the transmission through Validate, each value through its setter.
// A record file is hostile input, so a value a setter refuses keeps the
// setting's own; a transmission that validation refuses falls back as it does,
// and that transmission's parameters, wiring and auxiliary channels are not
// taken. Every refusal goes to the
// settings trace; the texts are returned as well ("bit rate -1").
std::vector<std::string> ReadHeaderSettings(const common::RecordHeader& header, AnalyzerSettings& settings);

} // namespace qvx::app
