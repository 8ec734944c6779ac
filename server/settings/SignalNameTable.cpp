/*
 * Fills the fixed lists of signal names in the constructor and answers lookups by list number and
 * position. The name lookups rest on EntryCount for their bounds, so a number outside the table
 * ends in an empty text instead of a bad index. No method changes the lists after construction,
 * which lets one shared const instance serve the whole process.
 */
#include "server/settings/SignalNameTable.h"

namespace qvx::app {

namespace {

std::vector<std::string> WithChannels(std::initializer_list<const char*> rest)
{
    // These four take positions 0 to 3, so the six texts a caller passes land at 4 to 9 and
    // complete the ten positions.
    std::vector<std::string> names{"CH1|Signal CH1", "CH2|Signal CH2", "CH3|Signal CH3", "CH4|Signal CH4"};
    names.insert(names.end(), rest.begin(), rest.end());
    return names;
}

} // namespace

SignalNameTable::SignalNameTable()
{
    lists_[0] = {"Sig1", "Sig2", "Sig3", "Sig4", "Sig5", "Sig6", "Sig7", "Sig8", "Data A", "Data B"};
    lists_[1] = {"DCD", "RxD", "TxD", "DTR", "DSR", "RTS", "CTS", "RI", "RxData", "TxData"};
    lists_[2] = {"DCD", "TxD", "RxD", "DSR", "DTR", "CTS", "RTS", "RI", "TxData", "RxData"};
    lists_[3] =
        WithChannels({"OFF|disabled", "OFF|disabled", "IO1|Digital IO1", "IO2|Digital IO2", "Bus CH1", "Bus CH2"});
    lists_[4] = WithChannels({"BDIR|Bus Dir CH1/CH2", "BSIG|Signal CH1+CH2", "IO1|Digital IO1", "IO2|Digital IO2",
                              "Bus Seg1 CH1", "Bus Seg2 CH2"});
    // This copies the list as it is now, so list 3 must be filled first; list 10 depends on list 8
    // in the same way.
    lists_[5] = lists_[3];
    lists_[6] = WithChannels({"BDIR|Bus Dir CH1/CH2", "BSIG|Signal CH1+CH2", "IO1|Digital IO1", "IO2|Digital IO2",
                              "Bus Seg CH1+CH2", "Bus CH3|Bus CH3 (Masterbus)"});
    lists_[7] = WithChannels({"FRM:A|Data Frame A", "BITS:A|Databits A", "FRM:B|Data Frame B", "BITS:B|Databits B",
                              "SSI Bus A", "SSI Bus B"});
    lists_[8] = WithChannels({"FRM:A|Data Frame A", "BITS:A|Databits A", "FRM:B|Data Frame B", "BITS:B|Databits B",
                              "Manchester Bus A", "Manchester Bus B"});
    lists_[9] = WithChannels({"BDIR|Bus Dir CH1/CH2", "BSIG|Signal CH1+CH2", "IO1|Digital IO1", "IO2|Digital IO2",
                              "Manchester Bus A", "Manchester Bus B"});
    lists_[10] = lists_[8];
    // List 11 (Manchester on a 4-wire segment) is not offered and has no names.
}

const SignalNameTable& SignalNameTable::Instance()
{
    static const SignalNameTable table;
    return table;
}

int SignalNameTable::EntryCount(int list) const
{
    if (list < 0 || list >= ListCount)
        return 0;
    return static_cast<int>(lists_[static_cast<size_t>(list)].size());
}

std::string SignalNameTable::GetName(int list, int position, bool longForm) const
{
    // EntryCount gives 0 for a list outside the table, so this one test guards both indexes below.
    if (position < 0 || position >= EntryCount(list))
        return {};
    const std::string& entry = lists_[static_cast<size_t>(list)][static_cast<size_t>(position)];
    if (longForm) {
        // "IO1|Digital IO1" gives "Digital IO1" here and "IO1" below; "Bus CH1" has no bar and
        // gives its whole text in both forms.
        const auto bar = entry.rfind('|');
        return bar == std::string::npos ? entry : entry.substr(bar + 1);
    }
    return entry.substr(0, entry.find('|'));
}

std::vector<std::string> SignalNameTable::GetNames(int list, bool longForm) const
{
    std::vector<std::string> names;
    names.reserve(NamesPerList);
    for (int i = 0; i < NamesPerList; ++i)
        names.push_back(GetName(list, i, longForm));
    return names;
}

} // namespace qvx::app
