#pragma once

#include <array>
#include <string>
#include <vector>

namespace qvx::app {

// The fixed lists of signal names: entries 0..7 name the eight sampled lines,
// 8 and 9 the data channels A and B. An entry is "short|long" or one text for both.
class SignalNameTable {
public:
    static constexpr int ListCount = 12;
    static constexpr int NamesPerList = 10;

    SignalNameTable();

    // The process-wide table, built on first use.
    static const SignalNameTable& Instance();

    // Short form (before the first "|") or long form (after the last "|");
    // a list or position without an entry gives the fallback (empty) text.
    std::string GetName(int list, int position, bool longForm) const;

    // The forms of positions 0..9; a list without entries gives ten empty texts.
    std::vector<std::string> GetNames(int list, bool longForm) const;

    // Number of entries a list holds (0 for list 11 and for numbers outside the table).
    int EntryCount(int list) const;

private:
    std::array<std::vector<std::string>, ListCount> lists_;
};

} // namespace qvx::app
