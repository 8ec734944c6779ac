#pragma once
// What the settings dialog's pages decide without a window: which pages a model
// gets, which entries its lists offer, how stored values (which may come from a
// document and be anything) become selections, the texts the wiring page shows,
// the record start offset and the autosave file name.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvx::app {

class AnalyzerSettings;

// Model codes: 0 QVX-RS232, 1 QVX-RS485, 2 QVX-RS232-PLUS, 3 QVX-RS485-PLUS.
inline bool IsPlusModel(int model)
{
    return model == 2 || model == 3;
}
inline bool IsRs485Model(int model)
{
    return model == 1 || model == 3;
}
inline bool IsRs485PlusModel(int model)
{
    return model == 3;
}

// The pages of the settings dialog.
enum class SettingsPageKind { Transmission, Wiring, Wiring232, Signals, Record, Autosave, Tuning, General };

struct SettingsPageEntry {
    SettingsPageKind kind;
    const char* label; // before translation
    int icon; // index of GetAnalyzerBitmap
    const char* helpTopic; // manual destination; empty: the page has no help
};

// The pages of a model in book order; Tuning only with `showTuning`, General last.
std::vector<SettingsPageEntry> SettingsPagesFor(int model, bool showTuning);

// A stored value as the selection of a list of `count` entries, clamped into it.
int ClampedSelection(int value, int count);
// A stored value as a selection when the list offers it, else -1 (no selection).
int OfferedSelection(int value, int count);

// Transmission page.
const std::vector<std::string>& StandardBitRates();
// How many of the standard rates (from the front) the rate menu offers.
std::size_t OfferedStandardRateCount(int model, int transmission);
// Upper end of the UART and SSI bit-rate fields; the highest of them, the RS-485 PLUS
// model's, is the most that any analyzer takes.
constexpr int MaxAnyModelLineBitRate = 20000000;
int MaxLineBitRate(int model);
constexpr int MaxManchesterBitRate = 4000000;
// The bit rate a field's text gives: a whole decimal number from 1 to `max`
// (blanks around it allowed); nullopt for any other text, which the page
// refuses rather than store a rate nobody typed.
std::optional<int> ParseBitRate(std::string_view text, int max);
// Panels of the transmission book: UART, SSI, and Manchester on RS-485 PLUS.
int TransmissionPanelCount(int model);
// Entry of the data-bits choice ("9" .. "5") for stored data bits, clamped.
int DataBitsSelection(int dataBits);

// Wiring page. The transmission kinds are UART 0, SSI 1, anything else Manchester.
int WiringKind(int transmission);
// The wiring code a kind's notebook can show: UART 0..3, Manchester 0..2 (3
// shows as 2), SSI 0.
int ClampedWiring(int kind, int wiring);
// The signal-name list of a kind and wiring: 3 + UART code, 7, 8 + Manchester code.
int WiringNameList(int kind, int wiring);
// "Data A: <long name>", "Data B: <long name>", then "1: <long name>" .. "8: ...".
std::vector<std::string> WiringChannelTexts(int kind, int wiring);
// The functions the auxiliary channels offer on a model: asynchronous (UART)
// or synchronous (SSI, Manchester) list, labels before translation.
std::vector<std::string> AuxiliaryFunctions(int model, bool synchronous);

// Signals page: the naming choice offers 0 Individual, 1 DTE, 2 DCE on the
// RS-232 models and 0 Individual, 1 Set by bus wiring on the RS-485 models,
// where every non-zero scheme means "by wiring".
int NamingSchemeSelection(int model, int scheme);
// The scheme to store for a choice entry; nothing: keep the stored scheme.
std::optional<int> NamingSchemeForSelection(int model, int selection, int storedScheme);
// The names lines 1..8 get under naming scheme `scheme`: the record's individual
// names for 0 (empty texts where it holds none), else the short forms of the
// scheme's list (RS-232) or of the wiring's list (RS-485). A list without
// entries shows the neutral names, as the record does.
std::vector<std::string> SchemeNames(const AnalyzerSettings& settings, int scheme);
// The names of lines 1..8 under the record's own scheme.
std::vector<std::string> LineNames(const AnalyzerSettings& settings);
// Signals 5 and 7 carry frame and bits of the synchronous transmissions.
bool SynchronousSignalsFixed(int transmission);

// Record page: the start-time offset that moves a record started at
// `recordStart` to `chosen` (seconds since 1970). Nothing when no date was
// chosen, when the chosen time is outside the start time's range (unsigned 32
// bits) or when the offset does not fit its field (signed 32 bits).
std::optional<std::int32_t> StartTimeOffsetFor(std::uint32_t recordStart, std::optional<std::int64_t> chosen);

// Autosave: prefix, serial number, "-", the local time as "%Y%m%d%H%M%S", ".qvxlog".
std::string AutosaveFileName(const std::string& prefix, const std::string& serial, std::time_t when);

} // namespace qvx::app
