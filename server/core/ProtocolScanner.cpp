/*
 * Runs the scans that find a line's parameters: a start resets the rows and sends the meter a
 * request, and each result narrows the parameter record until the scan can be judged. The base
 * class owns the running flag, the gauge and the grid, and drops results outside a run; the
 * derived scanners decode results through HandleResult. A scanner ends its own run by calling Stop
 * and then says through SetUseScan whether the record may be taken. Without a final result, Tick
 * ends the run once the gauge is full, and "Use scan" stays off.
 */
#include "server/core/ProtocolScanner.h"

#include <array>
#include <cstdio>

namespace qvx::server {

namespace {

constexpr const char* kUnknown = "<?>";

std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Decimal(long long value)
{
    return std::to_string(value);
}

} // namespace

// A row past the end grows the grid, which lets the SSI warnings append rows. Nothing here shrinks
// it; that is left to SetRowCount in ClearResults.
void ProtocolScanner::SetRow(std::size_t row, const std::string& label, const std::string& value, bool warning)
{
    if (row >= rows_.size())
        rows_.resize(row + 1);
    rows_[row] = {label, value, warning};
}

void ProtocolScanner::Start()
{
    // Set before OnStart sends its request, since OnResult drops whatever arrives while this is
    // false.
    running_ = true;
    gauge_ = 0;
    // An earlier result does not stand for this run.
    useScan_ = false;
    ClearResults();
    OnStart();
}

void ProtocolScanner::Stop()
{
    running_ = false;
    gauge_ = kGaugeRange;
    OnStop();
}

// The gauge is tested before it is raised, so it is seen full for one tick: twenty ticks take it
// from 0 to 100 and the twenty-first stops the run.
bool ProtocolScanner::Tick()
{
    if (!running_)
        return false; // a tick left over from a run that has ended stops nothing again
    if (gauge_ >= kGaugeRange) {
        Stop();
        return false;
    }
    gauge_ += kGaugeStep;
    return true;
}

void ProtocolScanner::OnResult(int kind, int value)
{
    if (running_)
        HandleResult(kind, value);
}

// --- asynchronous --------------------------------------------------------

AsyncScanner::AsyncScanner(const common::UartParameters& current) : result_(current)
{
    ClearResults();
}

void AsyncScanner::ClearResults()
{
    SetRowCount(2);
    SetRow(0, "Detected Bitrate:", kUnknown);
    SetRow(1, "Detected Protocol:", kUnknown);
}

// The limits are cut to whole numbers: 150 accepts 145 to 154. The bands do not overlap, so the
// order of the table does not matter. A rate outside them, such as 10000, is returned as measured.
int AsyncScanner::SnapToStandardRate(int measured)
{
    static constexpr std::array<int, 14> kRates = {150,   300,   600,   1200,   2400,   4800,   9600,
                                                   19200, 38400, 57600, 115200, 230400, 460800, 921600};
    for (int rate : kRates) {
        const auto low = static_cast<long long>(rate * 0.97);
        const auto high = static_cast<long long>(rate * 1.03);
        if (measured >= low && measured <= high)
            return rate;
    }
    return measured;
}

// 0xA0 must be tested before the general case, whose mask 0x50 it would also pass and be read as
// 5N1. In that case bits 0 and 1 give the data bits less five, bit 2 turns parity on and bit 3
// selects odd: 0x03 is 8N1, 0x07 is 8E1, 0x0F is 8O1.
AsyncScanner::Framing AsyncScanner::DecodeFraming(int v)
{
    if (v == 0xC0)
        return {"None, uncertain stream", false};
    if (v == 0xA0)
        return {"None, too few data...", false};
    if ((v & 0xF0) == 0x90)
        return {"9N1", false, 9, 0};
    if ((v & 0x50) == 0) {
        const int dataBits = 5 + (v & 3);
        int parity = 0;
        char letter = 'N';
        if (v & 0x04) {
            parity = (v & 0x08) ? 1 : 2;
            letter = (v & 0x08) ? 'O' : 'E';
        }
        return {std::to_string(dataBits) + letter + "1", true, dataBits, parity};
    }
    return {"", false};
}

void AsyncScanner::OnStart()
{
    requests_ = 0;
    Request(kScanStartMeter, 0);
}

void AsyncScanner::OnStop()
{
    Request(kScanStopMeter, 0);
}

void AsyncScanner::HandleResult(int kind, int value)
{
    if (kind == kScanBitRate) {
        const int rate = SnapToStandardRate(value);
        SetRow(0, "Detected Bitrate:", Decimal(rate));
        result_.bitrate = rate;
        // Only the first rate of a run asks for the framing measurement. Later readings still
        // update the row and the record.
        if (requests_ == 0) {
            Request(kScanMeasureAtRate, rate);
            ++requests_;
        }
    } else if (kind == kScanStatusWord) {
        const Framing framing = DecodeFraming(value);
        // Zero data bits means the word named no framing, so the record keeps its earlier values.
        if (framing.dataBits != 0) {
            result_.dataBits = framing.dataBits;
            result_.parity = framing.parity;
        }
        SetRow(1, "Detected Protocol:", framing.text);
        Stop();
        SetUseScan(framing.usable);
    }
}

// --- SSI -----------------------------------------------------------------

SsiScanner::SsiScanner(const common::SsiParameters& current) : result_(current)
{
    ClearResults();
}

void SsiScanner::ClearResults()
{
    // Also drops the warning rows that an earlier run added below the fifth.
    SetRowCount(5);
    SetRow(0, "Detected Bitrate:", kUnknown);
    SetRow(1, "Clocks per Frame:", kUnknown);
    SetRow(2, "Monoflop Time:", kUnknown);
    SetRow(3, "Repeat Time:", kUnknown);
    SetRow(4, "Warning code:", "No warnings");
}

void SsiScanner::OnStart()
{
    Request(kScanMeasureAtRate, 0);
    accumulator_ = 0;
    tagMask_ = 0;
}

// The low nibble is data, the high nibble its tag: 0x3A shifts in A and sets mask bit 3. Tags only
// show when all sixteen have come; they do not place the nibble, so the word relies on arrival
// order, highest nibble first.
void SsiScanner::HandleResult(int kind, int value)
{
    if (kind != kScanStatusWord)
        return;
    accumulator_ = (accumulator_ << 4) | static_cast<std::uint64_t>(value & 0x0F);
    tagMask_ |= 1 << ((value >> 4) & 0x0F);
    if (tagMask_ == 0xFFFF)
        Decode(accumulator_);
}

// From the lowest bit the word holds period (16 bits), monoflop (12), repeat (20), clocks (8) and
// warnings (8). The top bit of each of the first four is its overflow flag and is not masked out
// of the number shown.
void SsiScanner::Decode(std::uint64_t word)
{
    const auto period = static_cast<unsigned>(word & 0xFFFF);
    const auto monoflop = static_cast<unsigned>((word >> 16) & 0xFFF);
    const auto repeat = static_cast<unsigned>((word >> 28) & 0xFFFFF);
    const auto clocks = static_cast<unsigned>((word >> 48) & 0xFF);
    const auto warnings = static_cast<unsigned>((word >> 56) & 0xFF);
    const bool periodOverflow = period & 0x8000;
    const bool monoflopOverflow = monoflop & 0x800;
    const bool repeatOverflow = repeat & 0x80000;
    const bool clocksOverflow = clocks & 0x80;

    Stop();
    // The period counts 5 ns steps: 2000 is 10 us, or 100000 Hz. Zero is kept out of the division.
    const double rate = period != 0 ? 1.0 / (period * 5e-9) : 0.0;
    SetRow(0, "Detected Bitrate:", period != 0 ? Format("%g", rate) + " Hz" : std::string("0 Hz"));
    SetRow(1, "Clocks per Frame:", Decimal(clocks));
    SetRow(2, "Monoflop Time:", Format("%g", monoflop * 0.04) + " us");
    SetRow(3, "Repeat Time:", Format("%g", repeat * 0.04) + " us");
    SetRow(4, "Warning code:", "No warnings");
    result_.bitrate = static_cast<std::int32_t>(rate);
    result_.bits = static_cast<std::int32_t>(clocks);

    if (warnings != 0) {
        static constexpr std::array<const char*, 4> kInputState = {"Correct", "Invalid", "Permanent 0", "Permanent 1"};
        // Row 4 is overwritten with the code and details follow without gaps. The input states can
        // both appear, but of the last three causes only the first one set is shown: 0x24 gives
        // the code, "Clock Input: Invalid" and "Overflow:".
        std::size_t row = 4;
        char code[8];
        std::snprintf(code, sizeof code, "%02X", warnings);
        SetRow(row++, "Warning code:", code, true);
        if (warnings & 0x60)
            SetRow(row++, "Clock Input:", kInputState[(warnings >> 5) & 3], true);
        if (warnings & 0x18)
            SetRow(row++, "Data Input:", kInputState[(warnings >> 3) & 3], true);
        if (warnings & 0x04) {
            std::string text = "Clock ";
            if (clocksOverflow)
                text += "n, ";
            if (periodOverflow)
                text += "T, ";
            if (monoflopOverflow)
                text += "Tm, ";
            if (repeatOverflow)
                text += "Tr, ";
            // Cuts the trailing separator, so "Clock T, Tm, " becomes "Clock T, Tm". With no field
            // flagged there is no comma and the value stays empty.
            const auto comma = text.rfind(',');
            SetRow(row++, "Overflow:", comma == std::string::npos ? std::string() : text.substr(0, comma), true);
        } else if (warnings & 0x02) {
            SetRow(row++, "Frame error:", "Data signal invalid", true);
        } else if (warnings & 0x01) {
            SetRow(row++, "Clock mismatch:", "Setup must be " + Decimal(clocks & 0x7F), true);
        }
    }
    // A word with warnings or overflowed fields measured nothing the
    // transmission page could hold; neither does a frame length outside it.
    const bool overflow = periodOverflow || monoflopOverflow || repeatOverflow || clocksOverflow;
    const bool bitsInRange = static_cast<int>(clocks) >= kMinBits && static_cast<int>(clocks) <= kMaxBits;
    SetUseScan(warnings == 0 && !overflow && bitsInRange);
}

// --- Manchester ----------------------------------------------------------

ManchesterScanner::ManchesterScanner(const common::ManchesterParameters& current) : result_(current)
{
    ClearResults();
}

void ManchesterScanner::ClearResults()
{
    SetRowCount(1);
    SetRow(0, "Detected Bitrate:", kUnknown);
}

void ManchesterScanner::OnStart()
{
    Request(kScanStartMeter, 0);
}

void ManchesterScanner::OnStop()
{
    Request(kScanStopMeter, 0);
}

void ManchesterScanner::HandleResult(int kind, int value)
{
    if (kind != kScanBitRate)
        return;
    SetRow(0, "Detected Bitrate:", Decimal(value));
    result_.bitrate = value;
    // Once stopped, OnResult drops further readings, so the first one stands.
    Stop();
    SetUseScan(true);
}

// Only the two low bits count: 2 measures B alone, while 0 and 4 both measure A and B.
MeterInputs ScanMeterInputs(int meterSource)
{
    if ((meterSource & 3) == 0)
        return {true, true};
    return {(meterSource & 1) != 0, (meterSource & 2) != 0};
}

} // namespace qvx::server
