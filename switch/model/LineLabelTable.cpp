/*
 * Keeps one table of RS-232 lines in two forms: an ordered array of entries with names and use
 * flags, and maps from line name to alias and pin labels. Reset fills both from kLines, and the
 * constructor calls it, so a table is complete before its first use. A name that is not found is
 * answered with an empty text, false, -1 or null and is not added.
 */
#include "switch/model/LineLabelTable.h"

namespace qvx::app::sw {

namespace {

struct LineRow {
    const char* name;
    const char* alias;
    const char* inputLabel;
    const char* outputLabel;
};

// The row order becomes the entry index: TxD is entry 1, the same number as its digit in the
// netlist compiler's line codes. The two labels of a line share the pin number and differ in the
// side.
constexpr LineRow kLines[LineLabelTable::kLineCount] = {
    {"DCD", "dcd", " [B:1]", " [A:1]"}, {"TxD", "txd", " [B:2]", " [A:2]"}, {"RxD", "rxd", " [A:3]", " [B:3]"},
    {"DSR", "dsr", " [A:4]", " [B:4]"}, {"DTR", "dtr", " [B:6]", " [A:6]"}, {"CTS", "cts", " [A:7]", " [B:7]"},
    {"RTS", "rts", " [B:8]", " [A:8]"}, {"RI", "ri", " [B:9]", " [A:9]"},
};

// Uses find because operator[] would add an empty item for an unknown name and cannot be called on
// a const map.
std::string Lookup(const std::map<std::string, std::string>& map, const std::string& key)
{
    const auto it = map.find(key);
    return it == map.end() ? std::string() : it->second;
}

} // namespace

LineLabelTable& LineLabelTable::Instance()
{
    static LineLabelTable table;
    return table;
}

LineLabelTable::LineLabelTable()
{
    Reset();
}

void LineLabelTable::Reset()
{
    aliases_.clear();
    inputLabels_.clear();
    outputLabels_.clear();
    for (int i = 0; i < kLineCount; ++i) {
        const LineRow& row = kLines[i];
        aliases_[row.name] = row.alias;
        inputLabels_[row.name] = row.inputLabel;
        outputLabels_[row.name] = row.outputLabel;
        entries_[i] = Entry{false, false, row.name};
    }
}

LineLabelTable::Entry* LineLabelTable::Find(const std::string& name)
{
    for (Entry& entry : entries_) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

int LineLabelTable::IndexOf(const std::string& name) const
{
    for (int i = 0; i < kLineCount; ++i) {
        if (entries_[i].name == name)
            return i;
    }
    return -1;
}

std::string LineLabelTable::NameAt(int index) const
{
    return index >= 0 && index < kLineCount ? entries_[index].name : std::string();
}

std::string LineLabelTable::GetAlias(const std::string& name) const
{
    return Lookup(aliases_, name);
}

bool LineLabelTable::SetAlias(const std::string& name, const std::string& alias)
{
    const auto it = aliases_.find(name);
    if (it == aliases_.end())
        return false;
    it->second = alias;
    return true;
}

std::string LineLabelTable::PinLabel(const std::string& name, bool forOutput) const
{
    return Lookup(forOutput ? outputLabels_ : inputLabels_, name);
}

bool LineLabelTable::SetUsed(const std::string& name, bool forOutput, bool used)
{
    Entry* entry = Find(name);
    if (!entry)
        return false;
    (forOutput ? entry->outputUsed : entry->inputUsed) = used;
    return true;
}

// Searches the entries itself because Find is not const.
bool LineLabelTable::IsUsed(const std::string& name, bool forOutput) const
{
    for (const Entry& entry : entries_) {
        if (entry.name == name)
            return forOutput ? entry.outputUsed : entry.inputUsed;
    }
    return false;
}

std::vector<std::string> LineLabelTable::FreeNames(bool forOutput) const
{
    std::vector<std::string> names;
    for (const Entry& entry : entries_) {
        if (!(forOutput ? entry.outputUsed : entry.inputUsed))
            names.push_back(entry.name);
    }
    return names;
}

// Changes the entry alone: its use flags stay, and the maps keep the keys that Reset gave them.
void LineLabelTable::SetName(int index, const std::string& name)
{
    if (index >= 0 && index < kLineCount)
        entries_[index].name = name;
}

} // namespace qvx::app::sw
