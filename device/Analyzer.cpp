/*
 * Turns settings such as bit rate, data format and meter sources into short ASCII commands, writes
 * them to the FTDI port and decodes what comes back. The Send methods get their text from a fixed
 * string or from a Command method, many of them virtual so that a model can change the wording,
 * and pass it to SendCommand, which does the writing. The meter decoders and CollectNibble build
 * values from one nibble per byte and keep the partial value in members, so bytes must arrive in
 * stream order. The port is borrowed and must outlive the analyzer, because the destructor still
 * sends through it.
 */
#include "device/Analyzer.h"

#include "device/FtdiPort.h"
#include "device/Timer.h"

#include <climits>
#include <cmath>
#include <mutex>

namespace qvx::device {

namespace {

// The command log of the process; every sender appends while it is verbose.
std::mutex& LogMutex()
{
    // A function-local static is built on first use, so logging works even from another file's
    // static initialisation.
    static std::mutex m;
    return m;
}
std::string& CommandLog()
{
    static std::string log;
    return log;
}

} // namespace

std::string HexText(uint64_t value, int width)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    // The loop body runs before the test so that 0 still yields one digit. The width is a minimum:
    // 0x37 at width 4 gives "0037", while a longer value keeps all its digits.
    do {
        text.insert(text.begin(), digits[value & 15]);
        value >>= 4;
    } while (value);
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<size_t>(width) - text.size(), '0');
    return text;
}

Analyzer::Analyzer(FtdiPort* port, const DeviceDescriptor& device) : port_(port), device_(device) {}

Analyzer::~Analyzer()
{
    SendShutdownMode();
}

// The base model refuses and leaves plus_ unchanged.
bool Analyzer::EnablePlusFeature(bool)
{
    return false;
}
std::string Analyzer::BusName() const
{
    return "RS232";
}
int Analyzer::ModelCode() const
{
    return 0;
}
int Analyzer::DecodeMeterValue(uint8_t b)
{
    return DecodeStandardMeter(b);
}

std::string Analyzer::AuxIoCommand(int io, int mode) const
{
    // Modes 13 to 15 map to a zero character and add no leading digit. Mode 2 on io 1 gives "11S",
    // and mode 1 on io 2 gives "92S".
    static const char table[17] = "0912345678BFC\0\0\0";
    std::string text;
    const char c = table[mode & 15];
    if (c)
        text += c;
    text += io == 2 ? "2S" : "1S";
    return text;
}

std::string Analyzer::BitrateCommand(uint32_t bitRate) const
{
    int i = 0;
    double x = 0;
    // Looks for the smallest exponent that lifts the scaled rate to 16384 or more, which keeps the
    // mantissa precise. For 9600, 314.5728 * 2^6 = 20132.7, rounded up to 20133 = 0x4ea5, so the
    // text is "64ea5V". Rates below 16 do not get there even at i = 15.
    for (i = 0; i < 16; ++i) {
        x = bitRate * 0.032768 * std::ldexp(1.0, i);
        if (x >= 16384)
            break;
    }
    if (i == 16)
        i = 15; // x already holds the value for i = 15
    const auto n = static_cast<uint64_t>(std::ceil(x));
    return HexText(static_cast<uint64_t>(i), 1) + HexText(n, 4) + "V";
}

std::string Analyzer::WiringCommand(int wiring) const
{
    // Wirings 0 and 2 share the digit 1; wiring 1 gives 2 and wiring 3 gives 3.
    static const char digits[] = "1213";
    return std::string(1, digits[wiring & 3]) + "0S";
}

// An empty text makes SendRelay succeed without writing, so callers need not ask whether the model
// has relays. TerminationCommand works the same way.
std::string Analyzer::RelayCommand(int) const
{
    return {};
}
std::string Analyzer::TerminationCommand(int, int) const
{
    return {};
}

std::string Analyzer::DataFormatCommand(int dataBits, int parity) const
{
    unsigned v = 0;
    if (dataBits == 9) {
        // Nine data bits have one fixed code, so the parity argument has no effect here.
        v = 0x37;
    } else {
        switch (parity) {
            case 1: v = 0x0C; break;
            case 2: v = 0x04; break;
            case 3: v = 0x1C; break;
            case 4: v = 0x14; break;
            default: v = 0x00; break;
        }
        // The low two bits hold 5 to 8 data bits as 0 to 3. Eight bits with parity 1 give 0x0C | 3
        // = 0x0F, sent as "0fo".
        v |= static_cast<unsigned>(dataBits - 1) & 3;
    }
    return HexText(v, 2) + "o";
}

std::string Analyzer::EventMaskCommand(int mask) const
{
    return HexText(static_cast<unsigned>(mask) & 0xFF, 2) + "k";
}

std::string Analyzer::StandardModeWord(bool logic, bool meterA, bool meterB, bool dataA, bool dataB, bool plusBit) const
{
    // None of the optional bits below is set in this base value, so each flag shows up
    // independently. Logic plus data A gives 0x2a8d, sent as "2a8dhlm".
    unsigned word = 0x288C;
    if (logic)
        word |= 0x0200;
    if (meterA)
        word |= 0x0010;
    if (meterB)
        word |= 0x0020;
    if (dataA)
        word |= 0x0001;
    if (dataB)
        word |= 0x0002;
    if (plusBit)
        word |= 0x4000;
    return HexText(word, 4) + "hlm";
}

std::string Analyzer::ModeWordCommand(bool logic, bool meterA, bool meterB, bool dataA, bool dataB) const
{
    return StandardModeWord(logic, meterA, meterB, dataA, dataB, false);
}

std::string Analyzer::RegisterValueCommand(int bank, uint32_t value) const
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < 8; ++i) {
        // Bank 0 uses the characters '0' to '7'; bank 1 runs on from '8' through the character
        // codes after '9', up to '?'. The most significant nibble goes first, the same order in
        // which CollectNibble reads a value back.
        text += static_cast<char>('0' + 8 * (bank & 1) + i);
        text += digits[(value >> ((7 - i) * 4)) & 15];
        text += "08w";
    }
    return text;
}

bool Analyzer::SetLatencyTimer(int milliseconds)
{
    return port_ && port_->SetLatencyTimer(milliseconds);
}
bool Analyzer::SetUsbTransferSize(int bytes)
{
    return port_ && port_->SetUsbParameters(bytes);
}

bool Analyzer::SendCommand(std::string text)
{
    if (!port_)
        return false;
    // Logged before the write, so a command that then fails to go out is in the log too.
    if (verbose_)
        AppendCommandLog(text);
    if (text.empty())
        return true;
    return port_->Write(text.data(), static_cast<int>(text.size())) == static_cast<int>(text.size());
}

bool Analyzer::SendCommandText(const std::string& text)
{
    return SendCommand(text);
}

void Analyzer::AppendCommandLog(const std::string& text)
{
    std::lock_guard<std::mutex> lock(LogMutex());
    CommandLog() += text;
}

std::string Analyzer::TakeCommandLog()
{
    std::lock_guard<std::mutex> lock(LogMutex());
    std::string out;
    // Swapping under the lock hands over the text and empties the log in one step, so nothing
    // appended meanwhile is lost or returned twice.
    out.swap(CommandLog());
    return out;
}

bool Analyzer::SendStart()
{
    return SendCommand("5w");
}
bool Analyzer::SendStop()
{
    return SendCommand("6w");
}
bool Analyzer::SendPause()
{
    return SendCommand("7w");
}
bool Analyzer::SendMasterMode(bool master)
{
    return SendCommand(master ? "1w" : "2w");
}
bool Analyzer::SendEndDevice(bool endDevice)
{
    return SendCommand(endDevice ? "4w" : "3w");
}
bool Analyzer::SendShutdownMode()
{
    return SendCommand("02w2000h");
}
bool Analyzer::SendFlash(bool on)
{
    return SendCommand(on ? "0806R" : "0006R");
}
bool Analyzer::SendFactoryCircuit()
{
    return SendCommand("2000S");
}

bool Analyzer::SendBitrate(uint32_t bitRate)
{
    return SendCommand(BitrateCommand(bitRate));
}
bool Analyzer::SendAuxIo(int io, int mode)
{
    return SendCommand(AuxIoCommand(io, mode));
}
bool Analyzer::SendWiring(int wiring)
{
    return SendCommand(WiringCommand(wiring));
}
bool Analyzer::SendRelay(int mask)
{
    return SendCommand(RelayCommand(mask));
}
bool Analyzer::SendTermination(int termination, int inverting)
{
    return SendCommand(TerminationCommand(termination, inverting));
}
bool Analyzer::SendEventMask(int mask)
{
    return SendCommand(EventMaskCommand(mask));
}
bool Analyzer::SendModeWord(bool logic, bool meterA, bool meterB, bool dataA, bool dataB)
{
    return SendCommand(ModeWordCommand(logic, meterA, meterB, dataA, dataB));
}
bool Analyzer::SendStartTime(uint32_t value)
{
    return SendCommand(RegisterValueCommand(0, value));
}

std::string Analyzer::AsyncTransmissionText(uint32_t bitRate, int dataBits, int parity, bool invert, bool revert) const
{
    unsigned flags = (invert ? 0x80u : 0u) | (revert ? 0x20u : 0u);
    // BitrateCommand and DataFormatCommand are virtual, so the text follows the rate format of the
    // actual model.
    return HexText(flags, 2) + "J" + BitrateCommand(bitRate) + DataFormatCommand(dataBits, parity);
}

std::string Analyzer::SsiTransmissionText(uint32_t bitRate, int bitsPerFrame, int clockDelay, bool doubleFrame) const
{
    unsigned v =
        (clockDelay == 1 ? 0x80u : 0u) | (doubleFrame ? 0x40u : 0u) | (static_cast<unsigned>(bitsPerFrame) & 0x3F);
    return std::string("05J").append(BitrateCommand(bitRate)).append(HexText(v, 2)).append("O");
}

std::string Analyzer::ManchesterTransmissionText(uint32_t bitRate, bool msbFirst, int type) const
{
    std::string text = msbFirst ? "2" : "0";
    switch (type) {
        case 1: text += "3J"; break;
        case 2: text += "4J"; break;
        case 3: text += "6J"; break;
        // Type 0 and unknown types end up here; with msbFirst the text then starts "22J".
        default: text += "2J"; break;
    }
    return text + BitrateCommand(bitRate);
}

std::string Analyzer::MeterStartCommand(bool sourceA, bool sourceB)
{
    // The source bits are those of StandardModeWord; both sources give "0830h".
    return HexText(0x0800u | (sourceA ? 0x10u : 0u) | (sourceB ? 0x20u : 0u), 4) + "h";
}

std::string Analyzer::MeterRestartCommand(bool sourceA, bool sourceB)
{
    return HexText(0x0900u | (sourceA ? 0x10u : 0u) | (sourceB ? 0x20u : 0u), 4) + "h";
}

bool Analyzer::SendMeterStart(bool a, bool b)
{
    return SendCommand(MeterStartCommand(a, b));
}
bool Analyzer::SendMeterRestart(bool a, bool b)
{
    return SendCommand(MeterRestartCommand(a, b));
}

bool Analyzer::QueryStatus(int& version, int& link)
{
    // A missing port already fails here, so port_ can be used below without a test.
    if (!SendCommand("05R00W"))
        return false;
    zrb::SleepMs(100);
    uint8_t answer[4] = {};
    // On a short answer the output arguments keep their old values.
    if (port_->Read(answer, 4) < 4)
        return false;
    version = answer[1] >> 4;
    link = answer[3] & 0x0F;
    return true;
}

bool Analyzer::TestMemory()
{
    if (!SendCommand("0FR"))
        return false;
    zrb::SleepMs(500);
    uint8_t answer[2] = {};
    if (port_->Read(answer, 2) != 2)
        return false;
    // The mask ignores bits 9 and 10, so a first byte of D0, D2, D4 or D6 followed by 01 passes.
    return ((answer[0] << 8 | answer[1]) & 0xF9FF) == 0xD001;
}

int Analyzer::DecodeStandardMeter(uint8_t b)
{
    const unsigned tag = b >> 4;
    const unsigned nibble = b & 0x0F;
    // Tag 0 starts a new measurement, tags 0 and 1 form the 8-bit first count, and tags 2 to 9
    // shift in the 32-bit second count. Until tag 9 the result is 0, meaning no rate yet.
    if (tag == 0) {
        meterCount2_ = 0;
        meterCount1_ = nibble << 4;
        return 0;
    }
    if (tag == 1) {
        meterCount1_ |= nibble;
        return 0;
    }
    meterCount2_ = (meterCount2_ << 4) | nibble;
    if (tag < 9)
        return 0;
    // The first count has eight bits, so 256 arrives as 0.
    if (meterCount1_ == 0 && meterCount2_ != 0)
        meterCount1_ = 256;
    if (meterCount1_ != 0 && meterCount2_ != 0) {
        // A first count of 16 and a second of 32000 give 16 * 32e6 / 32000 = 16000. The test above
        // keeps a zero second count out of the division.
        const float rate = static_cast<float>(meterCount1_) * 32e6f / static_cast<float>(meterCount2_);
        // A tiny second count (a garbled meter) would not fit an int.
        return rate >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(std::ceil(rate));
    }
    return 0;
}

int Analyzer::DecodePlusMeter(uint8_t b)
{
    const unsigned tag = b >> 4;
    // The nibble of tag 0 is dropped; tags 1 to 7 supply 28 bits, which fit an int.
    if (tag == 0) {
        plusMeterValue_ = 0;
        return 0;
    }
    plusMeterValue_ = (plusMeterValue_ << 4) | (b & 0x0F);
    return tag >= 7 ? static_cast<int>(plusMeterValue_) : 0;
}

bool Analyzer::CollectNibble(uint8_t b)
{
    const unsigned tag = b >> 4;
    // Tags 8-15 are no start-time nibbles; a shift by a negative amount is undefined.
    if (tag > 7)
        return false;
    // Tag 0 clears the old value, so it has to come first. Each nibble is then placed by its tag:
    // tag 1 with nibble A adds 0x0A000000.
    if (tag == 0)
        startTime_ = 0;
    startTime_ |= static_cast<uint32_t>(b & 0x0F) << ((7 - tag) * 4);
    return tag == 7;
}

} // namespace qvx::device
