/*
 * Holds the rules behind the settings pages: which pages, rates, wirings and functions a model
 * offers, and how stored values map to list positions and back. The functions keep no state of
 * their own and take what they need from the arguments, the settings and the signal name table.
 * The wiring rules build on each other: WiringKind reduces a transmission to one of three kinds,
 * ClampedWiring limits the wiring to that kind, and WiringNameList turns both into the number of a
 * name list. SchemeNames uses this chain to find the line names.
 */
#include "server/settings/SettingsPageRules.h"

#include "libqvxcommon/core/AppConstants.h"
#include "server/settings/AnalyzerSettings.h"
#include "server/settings/SignalNameTable.h"

#include <wx/translation.h>

#include <algorithm>
#include <limits>

namespace qvx::app {

// The labels are shown translated: marked here for the catalogue.
std::vector<SettingsPageEntry> SettingsPagesFor(int model, bool showTuning)
{
    std::vector<SettingsPageEntry> pages;
    pages.push_back({SettingsPageKind::Transmission, wxTRANSLATE("Transmission"), 0, "Control Program - Connection"});
    // A model that is neither RS-485 nor 2 gets no wiring page.
    if (IsRs485Model(model))
        pages.push_back({SettingsPageKind::Wiring, wxTRANSLATE("Wiring"), 4, "Control Program - Bus wiring"});
    else if (model == 2)
        pages.push_back({SettingsPageKind::Wiring232, wxTRANSLATE("Wiring"), 4, "Control Program - Bus wiring"});
    pages.push_back({SettingsPageKind::Signals, wxTRANSLATE("Signals"), 1, "Control Program - Signal names"});
    pages.push_back({SettingsPageKind::Record, wxTRANSLATE("Record"), 2, "Control Program - Record mode"});
    pages.push_back({SettingsPageKind::Autosave, wxTRANSLATE("Autosave"), 5, "Control Program - Autosave"});
    if (showTuning)
        pages.push_back({SettingsPageKind::Tuning, wxTRANSLATE("Tuning"), 6, ""});
    pages.push_back({SettingsPageKind::General, wxTRANSLATE("General"), 3, "Control Program - General"});
    return pages;
}

int ClampedSelection(int value, int count)
{
    // The inner max keeps the upper bound at 0 for an empty list, since std::clamp needs a lower
    // bound that is not above the upper one. With 4 entries, 7 becomes 3 and -2 becomes 0.
    return std::clamp(value, 0, std::max(count - 1, 0));
}

int OfferedSelection(int value, int count)
{
    // Unlike ClampedSelection, a value outside the list becomes -1, not its nearest neighbour.
    return value >= 0 && value < count ? value : -1;
}

const std::vector<std::string>& StandardBitRates()
{
    static const std::vector<std::string> rates{"150",     "300",     "600",     "1200",     "2400",    "4800",
                                                "9600",    "19200",   "38400",   "57600",    "76800",   "115200",
                                                "230400",  "345600",  "460800",  "921600",   "1000000", "1500000",
                                                "2000000", "3000000", "5000000", "10000000", "20000000"};
    return rates;
}

std::size_t OfferedStandardRateCount(int model, int transmission)
{
    // The rates are cut only at the end, so an entry's index is the same in
    // every shortened list.
    if (!IsRs485PlusModel(model))
        return 16; // up to 921600
    // A UART gets the full list of 23 rates; the other transmissions stop after 17 entries, at
    // 1000000.
    return WiringKind(transmission) == AnalyzerSettings::TransmissionUart ? StandardBitRates().size() : 17;
}

int MaxLineBitRate(int model)
{
    return IsRs485PlusModel(model) ? MaxAnyModelLineBitRate : 1000000;
}

std::optional<int> ParseBitRate(std::string_view text, int max)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // Ten characters at most keep the sum below within long long, as 9999999999 fits easily.
    // Leading zeros count towards this limit.
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    long long value = 0;
    for (const char c : text) {
        // Signs, decimal points and blanks inside the number are refused: " 9600 " gives 9600, but
        // "9 600" and "+9600" give nothing.
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > max)
        return std::nullopt;
    return static_cast<int>(value);
}

int TransmissionPanelCount(int model)
{
    return IsRs485PlusModel(model) ? 3 : 2;
}

int DataBitsSelection(int dataBits)
{
    // The list runs downwards from 9 bits: 9 gives position 0, 8 gives 1 and 5 gives 4. A count
    // outside 5 to 9 takes the nearer end.
    return ClampedSelection(9 - dataBits, 5);
}

int WiringKind(int transmission)
{
    if (transmission == AnalyzerSettings::TransmissionUart || transmission == AnalyzerSettings::TransmissionSsi)
        return transmission;
    // An unknown transmission code is treated as Manchester here, so the wiring functions below
    // need no error case.
    return AnalyzerSettings::TransmissionManchester;
}

int ClampedWiring(int kind, int wiring)
{
    // A UART has four wirings, SSI a single one and Manchester three.
    switch (WiringKind(kind)) {
        case AnalyzerSettings::TransmissionUart: return ClampedSelection(wiring, 4);
        case AnalyzerSettings::TransmissionSsi: return 0;
        default: return ClampedSelection(wiring, 3);
    }
}

int WiringNameList(int kind, int wiring)
{
    // The lists follow one another without overlap: 3 to 6 for UART, 7 for SSI, 8 to 10 for
    // Manchester. UART wiring 2 gives list 5, and Manchester wiring 1 gives list 9.
    switch (WiringKind(kind)) {
        case AnalyzerSettings::TransmissionUart: return 3 + ClampedWiring(kind, wiring);
        case AnalyzerSettings::TransmissionSsi: return 7;
        default: return 8 + ClampedWiring(kind, wiring);
    }
}

std::vector<std::string> WiringChannelTexts(int kind, int wiring)
{
    const auto& table = SignalNameTable::Instance();
    const int list = WiringNameList(kind, wiring);
    // The two data lines come first in the result although their names are entries 8 and 9; the
    // eight channels follow from entries 0 to 7, numbered from 1.
    std::vector<std::string> texts{"Data A: " + table.GetName(list, 8, true),
                                   "Data B: " + table.GetName(list, 9, true)};
    for (int n = 1; n <= 8; ++n)
        texts.push_back(std::to_string(n) + ": " + table.GetName(list, n - 1, true));
    return texts;
}

// The page shows these translated: marked here for the catalogue.
std::vector<std::string> AuxiliaryFunctions(int model, bool synchronous)
{
    const bool plus = IsRs485PlusModel(model);
    if (synchronous) {
        std::vector<std::string> list{wxTRANSLATE("Output: Data Error"), wxTRANSLATE("Output: 5V/50mA")};
        // The extra entry of the plus models goes to the end here and in the list below, so the
        // other functions have the same position for both kinds of model.
        if (plus)
            list.push_back(wxTRANSLATE("Output: Data Frame"));
        return list;
    }
    std::vector<std::string> list{wxTRANSLATE("Input with pull down"), wxTRANSLATE("Input with pull up"),    wxTRANSLATE("Output: Static 0"),
                                  wxTRANSLATE("Output: Static 1"),     wxTRANSLATE("Output: Bus-Direction"), wxTRANSLATE("Output: Bus-Valid"),
                                  wxTRANSLATE("Output: CH1 valid"),    wxTRANSLATE("Output: CH2 valid"),     wxTRANSLATE("Output: CH3 valid"),
                                  wxTRANSLATE("Output: CH4 valid"),    wxTRANSLATE("Output: Data Error")};
    if (plus)
        list.push_back(wxTRANSLATE("Output: 5V/50mA"));
    return list;
}

int NamingSchemeSelection(int model, int scheme)
{
    // RS-485 models have two choices, so schemes 1, 2 and above all show as 1. For other models a
    // scheme outside 0 to 2 selects nothing.
    if (IsRs485Model(model))
        return scheme == 0 ? 0 : 1;
    return OfferedSelection(scheme, 3);
}

std::optional<int> NamingSchemeForSelection(int model, int selection, int storedScheme)
{
    // No value means that the stored scheme is to stay as it is.
    if (selection < 0)
        return std::nullopt;
    // Every non-zero scheme of an RS-485 model already means "by wiring".
    if (IsRs485Model(model) && selection == 1 && storedScheme != 0)
        return std::nullopt;
    return selection;
}

std::vector<std::string> SchemeNames(const AnalyzerSettings& settings, int scheme)
{
    std::vector<std::string> names;
    if (scheme == 0) {
        names = settings.CustomSignalNames();
    } else {
        const auto& table = SignalNameTable::Instance();
        const int transmission = WiringKind(settings.Transmission());
        // For RS-485 models the wiring picks the list and the scheme number does not matter beyond
        // being non-zero; other models use the scheme as the list number.
        int list =
            IsRs485Model(settings.Model()) ? WiringNameList(transmission, settings.GetWiring(transmission)) : scheme;
        // A list with too few entries is replaced by list 0.
        if (table.EntryCount(list) < SignalNameTable::NamesPerList)
            list = 0;
        names = table.GetNames(list, false);
    }
    // Shorter lists are filled up with empty names and longer ones cut, so callers can rely on
    // entries 0 to 7.
    names.resize(8);
    return names;
}

std::vector<std::string> LineNames(const AnalyzerSettings& settings)
{
    return SchemeNames(settings, settings.NamingScheme());
}

bool SynchronousSignalsFixed(int transmission)
{
    // Compares the codes directly and not through WiringKind, so an unknown transmission gives
    // false here.
    return transmission == AnalyzerSettings::TransmissionSsi ||
        transmission == AnalyzerSettings::TransmissionManchester;
}

std::optional<std::int32_t> StartTimeOffsetFor(std::uint32_t recordStart, std::optional<std::int64_t> chosen)
{
    if (!chosen || *chosen < 0 || *chosen > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    // The difference is taken in 64 bits because it may not fit in 32: a record start of
    // 4000000000 and a chosen time of 1000000000 give -3000000000, which the next check refuses.
    const std::int64_t offset = *chosen - static_cast<std::int64_t>(recordStart);
    if (offset < std::numeric_limits<std::int32_t>::min() || offset > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(offset);
}

std::string AutosaveFileName(const std::string& prefix, const std::string& serial, std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32] = {};
    // Fourteen digits of local time from year to second, so files with the same prefix and serial
    // sort by that time. The buffer has room for them and the closing zero.
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    return prefix + serial + "-" + stamp + "." + qvx::common::AppConstants::Instance().RecordExtension().ToStdString();
}

} // namespace qvx::app
