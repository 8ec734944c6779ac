/*
 * Turns the recorder's command line and config file entries into one set of checked settings.
 * SetDefaults fills the fields first; ParseCommandLine and ApplyConfigKey then overwrite what they
 * are given, sharing the helpers for signal masks and data formats. The two differ in how they
 * treat bad input: most bad command line values make parsing fail, whereas a bad config value is
 * reported and the earlier setting stays. The getters at the end read the stored format text
 * through SerialFormat, the same reader that configures the analyzer.
 */
#include "recorder/Args.h"

#include "libqvxcommon/core/NumberText.h"
#include "recorder/SerialFormat.h"
#include "toolchain/ConfigFile.h"
#include "toolchain/SignalList.h"

#include <wx/datetime.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>

namespace qvx::app {

namespace {

constexpr const char* kLogo = "qvx_record [options]";

// Breaks a long help text and indents the next line below the description column. It has to be a
// literal, because it is joined with its neighbours at compile time.
#define QVX_TABS "\n\t\t\t\t"

// ParseCommandLine asks for an entry by its short name where it has one and by its long name
// otherwise, so a renamed entry must be changed there too. The parser only checks that a number is
// a number; the ranges in the help texts are enforced in ParseCommandLine. The end marker must
// stay last.
const wxCmdLineEntryDesc kOptionTable[] = {
    {wxCMD_LINE_SWITCH, nullptr, "background", "detach program from its console", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_OPTION, nullptr, "baudrate", "OBSOLETE! Please use bitrate parameter!", wxCMD_LINE_VAL_NUMBER, 0},
    {wxCMD_LINE_OPTION, nullptr, "bit-order", "Bit order: MSB first=1 (default), MSB last=0 - only Manchester",
     wxCMD_LINE_VAL_NUMBER, 0},
    {wxCMD_LINE_OPTION, "b", "bitrate", "bitrate (1...20000000), default is 115200", wxCMD_LINE_VAL_NUMBER, 0},
    {wxCMD_LINE_SWITCH, nullptr, "clock-delay", "half-clock delay of data clock, only SSI", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_OPTION, "c", "config-file", "use the given config file", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_SWITCH, "C", "create-config-file", "create the default config file qvx_tools.config",
     wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, nullptr, "doubled-frame", "double transmission of data frame, only SSI", wxCMD_LINE_VAL_NONE,
     0},
    {wxCMD_LINE_OPTION, nullptr, "frame-bits", "Number of data frame bits/clocks, only SSI (5..63)",
     wxCMD_LINE_VAL_NUMBER, 0},
    {wxCMD_LINE_SWITCH, "h", "help", "displays help", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "i", "initiate", "force a reload of the firmware", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_OPTION, nullptr, "io1",
     "set the auxiliary IO1, 0...12 (only RS485 analyzer)" QVX_TABS "0  = Input with pull-down (default)" QVX_TABS
     "1  = Input with pull-up" QVX_TABS "2  = Output static 0" QVX_TABS "3  = Output static 1" QVX_TABS
     "4  = Output bus direction" QVX_TABS "5  = Output bus valid" QVX_TABS "6  = Output CH1 valid" QVX_TABS
     "7  = Output CH2 valid" QVX_TABS "8  = Output CH3 valid" QVX_TABS "9  = Output CH4 valid" QVX_TABS
     "10 = Output data error (selected by --trigger-source)" QVX_TABS
     "11 = Output +5V/50mA power supply (only QVX-RS485-PLUS)" QVX_TABS "12 = Output data frame (only QVX-RS485-PLUS)",
     wxCMD_LINE_VAL_NUMBER, 0},
    {wxCMD_LINE_OPTION, nullptr, "io2", "set the auxiliary IO2, 0...12 (see --io1 parameters)", wxCMD_LINE_VAL_NUMBER,
     0},
    {wxCMD_LINE_OPTION, "l", "log-signals", "log line signals --log-signals=1,2,3,4,5,6,7,8", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_SWITCH, "L", "logic-mode", "Use logic signal levels for the input signals", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, nullptr, "memory-test", "execute test of the analyzer memory", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_OPTION, nullptr, "nice", "reduce CPU last, default is 1, vaild are 0...10", wxCMD_LINE_VAL_NUMBER, 0},
    {wxCMD_LINE_OPTION, "n", "serno", "connect analyzer with serial number (QVXxxxxx)", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_SWITCH, nullptr, "output-buffering", "increases the output performance", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_OPTION, "o", "output-file", "output file, default is stdout", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_SWITCH, nullptr, "paused", "paused, continue with remote start command", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_OPTION, "p", "protocol", "protocol like [56789][NEOMS][12], default is 8N1", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, "r", "remote", "send a remote command like 'quit'", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, nullptr, "sync-mode", "Set synch. mode (autonom, master, slave)", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, "t", "time-delay", "firmware bulk transfer delay (0...100)", wxCMD_LINE_VAL_NUMBER, 0},
    {wxCMD_LINE_OPTION, nullptr, "transmission",
     "Set transmission mode (async, sync-ssi," QVX_TABS "manchester-1, manchester-2, manchester-t0, manchester-t1)",
     wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, nullptr, "trigger-source", "IO data error/frame trigger source - A, B or A+B (default)",
     wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_SWITCH, "u", "unique-file", "save the output in a unique file", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "v", "verbose", "verbose output", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "V", "version", "show program version", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_OPTION, "w", "wiring",
     "set the bus wiring, 0...3 (only RS485 analyzer)" QVX_TABS "0 = 2-Wire-Tapping" QVX_TABS
     "1 = 2-Wire-Segment" QVX_TABS "2 = 4-Wire-Tapping" QVX_TABS "3 = 4-Wire-Segment (only asynchron transmission",
     wxCMD_LINE_VAL_NUMBER, 0},
    {wxCMD_LINE_SWITCH, nullptr, "show-analyzers", "show all connected and free analyzers", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, nullptr, "disable-dataA", "switch off recording of data A (default is on)", wxCMD_LINE_VAL_NONE,
     0},
    {wxCMD_LINE_SWITCH, nullptr, "disable-dataB", "switch off recording of data B (default is on)", wxCMD_LINE_VAL_NONE,
     0},
    wxCMD_LINE_DESC_END,
};

#undef QVX_TABS

// "^[56789][NEOSM][12]", anchored at the start only.
bool MatchesProtocolPattern(const wxString& value)
{
    // The length is tested first so that the three characters may be read. Longer texts pass, for
    // example "8N1x"; TakeDataFormat warns when such a text is read as something else.
    const std::string s = value.utf8_string();
    return s.size() >= 3 && s[0] >= '5' && s[0] <= '9' &&
        std::string_view("NEOSM").find(s[1]) != std::string_view::npos && (s[2] == '1' || s[2] == '2');
}

// The format as SerialFormat reads it, written back ("8N1").
std::string FormatAsRead(const wxString& text)
{
    // The rate of 1 is only a filler, since just the format fields are used.
    const SerialFormat format(1, text);
    // The parity number indexes the letters: 0 is N, 1 is O, 2 is E, 3 is M and 4 is S. The order
    // differs from the one in the help text and must follow SerialFormat.
    return std::to_string(format.dataBits) + "NOEMS"[format.parity] + std::to_string(format.stopBits);
}

// "2,3", or "none".
std::string LineListText(int lines)
{
    std::string text;
    for (int n = 1; n <= 8; ++n) {
        if (lines & (1 << (n - 1))) {
            text += (text.empty() ? "" : ",") + std::to_string(n);
        }
    }
    return text.empty() ? "none" : text;
}

// The documented transmission words, taken without regard to case.
bool TransmissionFromWord(const wxString& word, int& kind)
{
    // On an unknown word the result is false and kind keeps its value.
    static const struct {
        const char* word;
        int kind;
    } words[] = {
        {"async", TransmissionAsync},
        {"sync-ssi", TransmissionSsi},
        {"manchester-1", TransmissionManchester1},
        {"manchester-2", TransmissionManchester2},
        {"manchester-t0", TransmissionManchesterT0},
        {"manchester-t1", TransmissionManchesterT1},
    };
    for (const auto& w : words) {
        if (word.CmpNoCase(w.word) == 0) {
            kind = w.kind;
            return true;
        }
    }
    return false;
}

} // namespace

// True only if QVX_DEBUG_LEVEL holds a decimal number above 0. An unset variable, a text that is
// no number and 0 all leave the extra options out.
bool DebugLevelEnabled()
{
    const char* level = std::getenv("QVX_DEBUG_LEVEL");
    const auto value = level ? common::ParseDecimal(level, common::kOptionDecimal) : std::nullopt;
    return value && *value > 0;
}

// Bits 8 and 9 are set whatever the text says, so "2,3" gives 0x306. Items that name no line are
// dropped without a word; TakeLogSignals builds the same mask but warns about them.
int ParseLogSignals(const wxString& text)
{
    return 0x300 | ParseSignalList(text.utf8_string(), SignalListRule::WholeNumber).lines;
}

Args::Args(int argc_, char** argv_) : Arguments(argc_, argv_)
{
    SetDefaults();
}

// These values must be in place before parsing, because an absent number or text option leaves its
// field alone. A new field needs its default here as well.
void Args::SetDefaults()
{
    background_ = false;
    bitRate_ = 115200;
    clockDelay_ = false;
    createConfigFile_ = false;
    dataFormat_ = "8N1";
    discardData_ = false;
    doubledFrame_ = false;
    firmwareFile_.clear();
    frameBits_ = 8;
    initiate_ = false;
    auxIo_[0] = auxIo_[1] = 0;
    recordDataA_ = true;
    recordDataB_ = true;
    logicMode_ = false;
    memoryTest_ = false;
    msbFirst_ = true;
    nice_ = 1;
    outputBuffering_ = false;
    outputFile_.clear();
    uniqueFile_ = false;
    paused_ = false;
    remoteCommand_.clear();
    serialNumber_.clear();
    showAnalyzers_ = false;
    // Without a signal option the mask stays 0, so bits 8 and 9, which every parsed list sets, are
    // missing too.
    signalMask_ = 0;
    syncMode_ = SyncAutonomous;
    transmission_ = TransmissionAsync;
    transferDelay_ = 1;
    // Both trigger bits, the same as "A+B".
    triggerSource_ = 3;
    wiring_ = 0;
}

// Local time down to the second, with the letters h, m and s instead of colons. Two calls within
// the same second give the same name.
wxString Args::UniqueFileName()
{
    return wxDateTime::Now().Format("%Y%m%d-%Hh%Mm%Ss.") + "qvxlog";
}

void Args::ReportBadValue(const wxString& key, const wxString& value, const char* valid)
{
    Warn("Ignoring " + (key + "=" + value).utf8_string() + " in the config file (valid are " + valid + ")");
}

// Stores the value only if it is a decimal number from low to high, both included; otherwise it
// warns and the field keeps what it had. For example BITRATE=0 leaves the default 115200. The
// limits passed in have to fit an int, since the cast below relies on them. The text in valid is
// only for the message and must be kept in step with the numbers.
bool Args::RangedConfigValue(const wxString& key, const wxString& value, long low, long high, const char* valid,
                             int& field)
{
    const auto v = common::ParseDecimal(value.utf8_string(), common::kOptionDecimal);
    // The missing value is tested first, as the comparisons read through it.
    if (!v || *v < low || *v > high) {
        ReportBadValue(key, value, valid);
        return false;
    }
    field = static_cast<int>(*v);
    return true;
}

// Builds the signal mask and warns once about all items that name no line. The argument given is
// the option or key as the user wrote it, so the message points to its origin.
int Args::TakeLogSignals(const std::string& given, const wxString& text)
{
    const SignalList list = ParseSignalList(text.utf8_string(), SignalListRule::WholeNumber);
    if (!list.ignored.empty()) {
        std::string items;
        for (const std::string& item : list.ignored) {
            // Puts each item in quotes with commas between them: 9 and x become "9", "x".
            items += (items.empty() ? "\"" : ", \"") + item + "\"";
        }
        Warn(given + ": " + items + (list.ignored.size() == 1 ? " names" : " name") +
             " no line 1...8 (lines logged: " + LineListText(list.lines) + ")");
    }
    // Has to agree with ParseLogSignals, which sets the same two bits.
    return 0x300 | list.lines;
}

// Keeps the user's text, not the normalised one, and warns when the two differ. Later readers go
// through SerialFormat again and so get the format named in the warning. Callers check the pattern
// first.
void Args::TakeDataFormat(const std::string& given, const wxString& text)
{
    dataFormat_ = text;
    const std::string read = FormatAsRead(text);
    if (read != text.utf8_string()) {
        Warn(given + " is read as " + read);
    }
}

// Returns false at the first value it refuses; fields set before that point keep their new values.
// Out-of-range numbers are mostly refused, but --nice and --bit-order fall back to 0 with a
// warning.
bool Args::ParseCommandLine()
{
    // The extra entries must be added before the parser runs. The same flag guards their lookup
    // further down, because wxCmdLineParser does not accept questions about options it was never
    // given.
    const bool hidden = DebugLevelEnabled();
    if (hidden) {
        AddSwitchEntry("debug", "Output debug information");
        AddSwitchEntry("discard-data", "read driver but do not process data");
        AddOptionEntry("f", "firmware", "use alternative firmware (WITH CAUTION)");
    }
    if (!RunParser(kOptionTable, kLogo)) {
        // Asking for the version also stops the parser, but that counts as success and not as a
        // bad command line.
        return IsVersion();
    }
    long number = 0;
    wxString text;

    background_ = Found("background");

    // Starts from the current rate, so the range check also passes when neither option is given.
    // The old name is read second and wins: -b 9600 with --baudrate=19200 gives 19200. The
    // option's name is carried along for the message.
    long rate = bitRate_;
    const char* rateOption = "b";
    if (FoundNumber("b", number)) {
        rate = number;
    }
    if (FoundNumber("baudrate", number)) {
        rate = number;
        rateOption = "baudrate";
    }
    // Must precede the cast below: a long may hold more than an int.
    if (!WithinRange(rateOption, rate, 1, kMaxBitRate)) {
        return false;
    }
    bitRate_ = static_cast<int>(rate);

    createConfigFile_ = Found("C");

    if (hidden) {
        SetDebug(Found("debug"));
        discardData_ = Found("discard-data");
        FoundText("f", firmwareFile_);
    }

    // Switches are assigned whether they were given or not, so an absent one sets false here,
    // unlike numbers and texts.
    initiate_ = Found("i");

    const char* ioNames[2] = {"io1", "io2"};
    for (int i = 0; i < 2; ++i) {
        if (FoundNumber(ioNames[i], number)) {
            if (!WithinRange(ioNames[i], number, 0, kMaxAuxIo)) {
                return false;
            }
            auxIo_[i] = static_cast<int>(number);
        }
    }

    if (FoundText("l", text)) {
        signalMask_ = TakeLogSignals("-l " + text.utf8_string(), text);
    }
    logicMode_ = Found("L");
    // The options switch recording off while the fields say that it is on, hence the negation.
    recordDataA_ = !Found("disable-dataA");
    recordDataB_ = !Found("disable-dataB");

    if (FoundText("sync-mode", text)) {
        // These words must match in case, unlike those of --transmission. An empty word is
        // accepted and leaves the mode as it was.
        if (text == "master") {
            syncMode_ = SyncMaster;
        } else if (text == "slave") {
            syncMode_ = SyncSlave;
        } else if (text == "autonom") {
            syncMode_ = SyncAutonomous;
        } else if (!text.empty()) {
            return false;
        }
    }

    memoryTest_ = Found("memory-test");
    if (FoundText("n", serialNumber_) && serialNumber_.empty()) {
        Warn("-n with an empty serial number names no analyzer: the search takes any");
    }

    if (FoundNumber("nice", number)) {
        // A value outside the range becomes 0, not the default 1: --nice 12 gives 0. The
        // comparison below then sees that 0 differs from 12 and warns, while a given 0 passes
        // silently.
        nice_ = (number >= 0 && number <= kMaxNice) ? static_cast<int>(number) : 0;
        if (nice_ != number) {
            Warn("--nice " + std::to_string(number) + " is outside 0...10: 0 is taken");
        }
    }

    FoundText("o", outputFile_);
    outputBuffering_ = Found("output-buffering");
    paused_ = Found("paused");

    if (FoundText("p", text)) {
        // Checked before TakeDataFormat, which stores its text without a check of its own.
        if (!MatchesProtocolPattern(text)) {
            return false;
        }
        TakeDataFormat("-p " + text.utf8_string(), text);
    }

    FoundText("r", remoteCommand_);

    if (FoundNumber("t", number)) {
        if (!WithinRange("t", number, 0, kMaxTransferDelay)) {
            return false;
        }
        transferDelay_ = static_cast<int>(number);
    }

    // Comes after -o on purpose of order: when both are given, the generated name replaces the
    // user's.
    if (Found("u")) {
        outputFile_ = UniqueFileName();
        uniqueFile_ = true;
    }

    if (FoundText("transmission", text)) {
        // Parsed into a local first, so a refused word does not touch the stored transmission.
        int kind = TransmissionAsync;
        if (!TransmissionFromWord(text, kind)) {
            return false;
        }
        transmission_ = kind;
        // The frame options are read for SSI only; for other transmissions the defaults stay and
        // the loop below reports them.
        if (kind == TransmissionSsi) {
            if (FoundNumber("frame-bits", number)) {
                if (!WithinRange("frame-bits", number, 5, 63)) {
                    return false;
                }
                frameBits_ = static_cast<int>(number);
            }
            clockDelay_ = Found("clock-delay");
            doubledFrame_ = Found("doubled-frame");
        }
    }
    // Stands outside the block above so that the warning also appears when --transmission is
    // absent and the default asynchronous mode applies.
    if (transmission_ != TransmissionSsi) {
        for (const char* ssiOnly : {"frame-bits", "clock-delay", "doubled-frame"}) {
            if (Found(ssiOnly)) {
                Warn(std::string("--") + ssiOnly + " is only for --transmission=sync-ssi: ignored");
            }
        }
    }

    // A is bit 1 and B is bit 2, so "A+B" is 3; Configure takes the value apart again. The case
    // must match, and an empty text is refused here.
    if (FoundText("trigger-source", text)) {
        if (text == "A") {
            triggerSource_ = 1;
        } else if (text == "B") {
            triggerSource_ = 2;
        } else if (text == "A+B") {
            triggerSource_ = 3;
        } else {
            return false;
        }
    }

    if (FoundNumber("bit-order", number)) {
        // Only 1 selects MSB first. A value such as 7 is not refused but taken as MSB last, with a
        // warning.
        msbFirst_ = number == 1;
        if (number != 0 && number != 1) {
            Warn("--bit-order " + std::to_string(number) + " is neither 1 nor 0: 0 (MSB last) is taken");
        }
    }

    if (FoundNumber("w", number)) {
        if (!WithinRange("w", number, 0, kMaxWiring)) {
            return false;
        }
        wiring_ = static_cast<int>(number);
    }

    showAnalyzers_ = Found("show-analyzers");
    return true;
}

// The result says whether the key is known, not whether its value was good: WIRING=9 is reported,
// changes nothing and still returns true. Keys must match in case. False is left for keys that no
// branch handles.
bool Args::ApplyConfigKey(const wxString& key, const wxString& value)
{
    wxLogVerbose("%s", key + "=" + value);

    // Two names for one field, so if both are present the one applied later wins.
    if (key == "BITRATE" || key == "BAUDRATE") {
        RangedConfigValue(key, value, 1, kMaxBitRate, "1...20000000", bitRate_);
    } else if (key == "DATAFORMAT") {
        // The same pattern as for -p, but a mismatch only warns here and the earlier format stays.
        if (MatchesProtocolPattern(value)) {
            TakeDataFormat((key + "=" + value).utf8_string(), value);
        } else {
            ReportBadValue(key, value, "[56789][NEOMS][12]");
        }
    } else if (key == "DATA_A") {
        recordDataA_ = ConfigYes(key, value);
    } else if (key == "DATA_B") {
        recordDataB_ = ConfigYes(key, value);
    } else if (key == "INITIATE_ALWAYS") {
        initiate_ = ConfigYes(key, value);
    } else if (key == "AUXIO1") {
        RangedConfigValue(key, value, 0, kMaxAuxIo, "0...12", auxIo_[0]);
    } else if (key == "AUXIO2") {
        RangedConfigValue(key, value, 0, kMaxAuxIo, "0...12", auxIo_[1]);
    } else if (key == "LOGGING_SIGNALS") {
        signalMask_ = TakeLogSignals((key + "=" + value).utf8_string(), value);
    } else if (key == "LOGIC_MODE") {
        logicMode_ = ConfigYes(key, value);
    } else if (key == "OUTPUT") {
        SetOutputFile(value);
    } else if (key == "SERIALNO") {
        serialNumber_ = value;
    } else if (key == "TRANSFER_DELAY") {
        RangedConfigValue(key, value, 0, kMaxTransferDelay, "0...100", transferDelay_);
    } else if (key == "VERBOSE") {
        SetVerbose(ConfigYes(key, value));
        wxLog::SetVerbose(IsVerbose()); // the keys after it are shown already
    } else if (key == "WIRING") {
        RangedConfigValue(key, value, 0, kMaxWiring, "0...3", wiring_);
    } else {
        return false;
    }
    return true;
}

// Reads the stored text anew on each call, so the answer follows the latest settings. The result
// is true in every case.
bool Args::GetSerialFormat(int& dataBits, int& parity, int& stopBits) const
{
    const SerialFormat format(bitRate_, dataFormat_);
    dataBits = format.dataBits;
    parity = format.parity;
    stopBits = format.stopBits;
    return true;
}

// Nine data bits count only in asynchronous transmission: a format of "9N1" together with a
// Manchester mode gives false.
bool Args::IsNineBit() const
{
    int bits = 8, parity = 0, stops = 1;
    GetSerialFormat(bits, parity, stops);
    return transmission_ == TransmissionAsync && bits == 9;
}

} // namespace qvx::app
