#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

namespace qvx::app::sw {

// The eight RS-232 lines of the switch matrix: their display aliases (the signal
// names of the record), the pin labels shown on input and output parts, and which
// lines already have an input or an output part. One table per process.
class LineLabelTable {
public:
    struct Entry {
        bool inputUsed = false;
        bool outputUsed = false;
        std::string name;
    };

    static constexpr int kLineCount = 8;

    static LineLabelTable& Instance();

    LineLabelTable();
    // Back to the start: the eight names and aliases, every use flag clear.
    void Reset();

    Entry* Find(const std::string& name);
    // 0 to 7, or -1 for a name that is not in the table (names compare case-sensitively).
    int IndexOf(const std::string& name) const;
    // The name, or an empty text for an index outside 0 to 7.
    std::string NameAt(int index) const;
    // The alias, or an empty text for a name that is not in the table.
    std::string GetAlias(const std::string& name) const;
    // Changes the alias of a known name only.
    bool SetAlias(const std::string& name, const std::string& alias);
    // " [B:2]" and the like; an empty text for a name that is not in the table.
    std::string PinLabel(const std::string& name, bool forOutput) const;
    bool SetUsed(const std::string& name, bool forOutput, bool used);
    bool IsUsed(const std::string& name, bool forOutput) const;
    // The names whose output-use (or input-use) flag is clear, in entry order.
    std::vector<std::string> FreeNames(bool forOutput) const;
    // Renames the entry of an index below 8.
    void SetName(int index, const std::string& name);

private:
    std::map<std::string, std::string> aliases_;
    std::map<std::string, std::string> inputLabels_;
    std::map<std::string, std::string> outputLabels_;
    std::array<Entry, kLineCount> entries_;
};

} // namespace qvx::app::sw
