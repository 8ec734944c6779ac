#pragma once

#include <cstdint>
#include <string>

namespace qvx::app {

// Builds the name stems of the split files: prefix + a suffix of letters,
// digits or the local date and time of the file's first event.
class SplitNamer {
public:
    enum Mode { Alphabetic = 0, Numeric = 1, DateTime = 2 };

    SplitNamer(std::string prefix, Mode mode, int length) : prefix_(std::move(prefix)), mode_(mode), length_(length) {}

    // The next stem; every call takes a counter value. seconds: start time +
    // the event's whole seconds (used by the date-time mode only).
    std::string MakeSplitSuffix(uint64_t seconds);
    // Names that no file gets (empty time slices): their counter values pass.
    void Skip(uint64_t names) { counter_ += names; }

    // In date-time mode the suffix of the last stem (the tool prints it).
    const std::string& LastSuffix() const { return lastSuffix_; }
    Mode GetMode() const { return mode_; }
    uint64_t Counter() const { return counter_; }

private:
    std::string prefix_;
    Mode mode_;
    int length_;
    uint64_t counter_ = 0;
    std::string lastSuffix_;
};

} // namespace qvx::app
