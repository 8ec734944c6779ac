/*
 * Plays a serial line analyzer behind a USB bridge: the host writes command bytes, and the device
 * answers with raw bytes and a stream of four-byte items in one output buffer. Commands set the
 * receiver, the stream and the record state; a recording then runs the script, whose steps become
 * character trains for each input and timed points, and AdvanceTo merges these in time order, with
 * counter carries in between. In real time the clock sets how far the stream goes and Pace
 * produces it in slices; under the virtual clock the host's own reads pull it along. The script,
 * the stream and the output buffer are shared by host and pacer under mutex_. StartRecording has
 * to reset the time base before items can be stamped.
 */
#include "device/sim/SimulatedAnalyzer.h"

#include "device/AnalyzerModels.h"
#include "device/FirmwareImages.h"
#include "device/WordEncoder.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace qvx::device::sim {

namespace {

// A time that does not come. SaturatingAdd sticks at this value, so the end of an endless train
// stays endless whatever is added to it.
constexpr uint64_t kNever = UINT64_MAX;
// Under the virtual clock the device runs this far ahead of the host's reads.
constexpr size_t kVirtualAhead = 256 * 1024;
// Counter periods that one step of the virtual clock may cover.
constexpr uint64_t kMaxCarriesAhead = 4096;
// Sixteen hex digits are what a uint64_t can hold, so HexValue loses no leading digit of a
// command's number.
constexpr int kMaxDigits = 16;

Step MakeOverrunEnd()
{
    Step s;
    s.kind = Step::OverrunEnd;
    return s;
}
// Points keep the address of their step, not a copy, so the step that ends an overrun needs static
// storage.
const Step kOverrunEnd = MakeOverrunEnd();

bool IsHexDigit(uint8_t b)
{
    return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'f') || (b >= 'A' && b <= 'F');
}

// Expects hex digits in either case: OR with 0x20 turns 'A' to 'F' into lower case before the
// subtraction. "1F" gives 1, then 1 * 16 + 15 = 31. An empty string gives 0.
uint64_t HexValue(const std::string& digits)
{
    uint64_t v = 0;
    for (char c : digits)
        v = (v << 4) | static_cast<uint64_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    return v;
}

// Compares before it adds, because an unsigned sum would wrap round to a small time and put a far
// event in the past.
uint64_t SaturatingAdd(uint64_t a, uint64_t b)
{
    return a > kNever - b ? kNever : a + b;
}

// Nanoseconds of `bits` bit times at `rate` (exact integer arithmetic).
uint64_t BitsNs(uint64_t bits, uint32_t rate)
{
    // Asked for every character: 64 bits hold the product for the first 18
    // billion bit times (15 minutes at 20 Mbit/s), and divide far quicker.
    if (bits <= UINT64_MAX / 1000000000u)
        return bits * 1000000000u / rate;
    // The 128-bit product cannot overflow here. Both paths round down, so a long train does not
    // jump when it passes from one to the other: 10 bits at 115200 take 86805 ns.
    return static_cast<uint64_t>((static_cast<unsigned __int128>(bits) * 1000000000u) / rate);
}

// Counts the ones in the low dataBits bits. 0x41 in 8 bits has two, so 'E' gives 0 and 'O' gives
// 1. Callers ask just for framings that have a parity bit, as 'N' would fall into the default.
int ParityBit(uint16_t value, int dataBits, char parity)
{
    int ones = 0;
    for (int i = 0; i < dataBits; ++i)
        ones += (value >> i) & 1;
    switch (parity) {
        case 'E': return ones & 1;
        case 'O': return (ones & 1) ^ 1;
        case 'M': return 1;
        default: return 0; // 'S'
    }
}

// Keeps a log entry on one line: a carriage return becomes the four characters \x0D. The loop
// takes unsigned chars so that bytes from 0x80 up do not turn negative in the comparison.
std::string Printable(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

} // namespace

// The floor of 64 bytes keeps a quarter of the capacity, where an overflow ends, above the 8 bytes
// where it begins. model_ is read by the initializers of analyzer_ and plusModel_, so it must be
// declared before them. Without a known model, analyzer_ is false and ReceiveByte ignores what is
// written.
SimulatedAnalyzer::SimulatedAnalyzer(const DeviceSpec& spec, bool realTime, size_t bufferBytes, std::FILE* commandLog)
    : spec_(spec), realTime_(realTime), capacity_(std::max<size_t>(bufferBytes, 64)), commandLog_(commandLog),
      model_(FindAnalyzerModel(spec.description)), analyzer_(model_ != nullptr), plusModel_(model_ && model_->plus),
      latencyMs_(kShortestLatencyMs), pauseMs_(kShortestLatencyMs), firmwareLoaded_(spec.firmwareLoaded),
      link_(spec.link)
{
    // Holds until a 'V' command sets a rate. The rate is a divisor in RunReceiver, so it must not
    // be zero; 'V' keeps it at 1 or more.
    rx_.bitRate = 115200;
}

// Test and set happen under one lock, so of two threads that open at once just one succeeds.
bool SimulatedAnalyzer::TryOpen()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (open_ || spec_.openFails)
        return false;
    open_ = true;
    return true;
}

void SimulatedAnalyzer::Close()
{
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
}

bool SimulatedAnalyzer::IsOpen() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return open_;
}

// ---- host side ---------------------------------------------------------------

SimulatedAnalyzer::HostLock::HostLock(SimulatedAnalyzer& device) : lock_(device.mutex_, std::defer_lock)
{
    // Counted before the lock is asked for, so that the pacer can see a host that is still
    // blocked. Relaxed order is enough: the count is a hint, and mutex_ orders the data.
    device.hostsWaiting_.fetch_add(1, std::memory_order_relaxed);
    lock_.lock();
    device.hostsWaiting_.fetch_sub(1, std::memory_order_relaxed);
}

// Call it with mutex_ released, or the yields gain nothing. std::mutex promises no fairness, so a
// pacer that unlocks and at once locks again could keep a waiting host out for many slices.
void SimulatedAnalyzer::LetWaitingHostIn() const
{
    // A bounded wait: the host's read is a copy, and a host that is not
    // scheduled now gets its turn at the next slice.
    for (int turn = 0; turn < 100 && hostsWaiting_.load(std::memory_order_relaxed) > 0; ++turn)
        std::this_thread::yield();
}

// Under the virtual clock this call also produces the data it reports. With a read error pending
// it claims one byte, so that a host which reads just what is queued still makes the read that
// fails.
FT_STATUS SimulatedAnalyzer::QueueStatus(uint32_t& received)
{
    HostLock lock(*this);
    if (unplugged_)
        return FT_IO_ERROR;
    if (!realTime_)
        Generate();
    received = static_cast<uint32_t>(std::min<size_t>(Buffered(), UINT32_MAX));
    if (readError_ && received == 0)
        received = 1; // the read that follows fails
    return FT_OK;
}

FT_STATUS SimulatedAnalyzer::WaitQueueStatus(uint32_t timeoutMs, uint32_t& received)
{
    HostLock lock(*this);
    // The predicate runs before the first sleep and after each wake-up, with mutex_ held; the
    // mutex is free while the thread sleeps. Under the virtual clock the predicate makes the data
    // itself. A timeout is no error: the call returns FT_OK with received at 0.
    dataArrived_.wait_for(lock.Lock(), std::chrono::milliseconds(timeoutMs), [this] {
        if (!realTime_)
            Generate();
        return unplugged_ || readError_ || Buffered() > 0;
    });
    if (unplugged_)
        return FT_IO_ERROR;
    received = static_cast<uint32_t>(std::min<size_t>(Buffered(), UINT32_MAX));
    if (readError_ && received == 0)
        received = 1; // the read that follows fails
    return FT_OK;
}

// Does not wait: got may be less than n, or 0, with FT_OK. A pending fault wins over bytes that
// are still buffered.
FT_STATUS SimulatedAnalyzer::Read(void* buffer, uint32_t n, uint32_t& got)
{
    HostLock lock(*this);
    got = 0;
    if (unplugged_ || readError_)
        return FT_IO_ERROR;
    if (!realTime_)
        Generate();
    const size_t take = std::min<size_t>(n, Buffered());
    // Bytes before head_ are already read. Moving head_ spares shifting the buffer at each read.
    std::memcpy(buffer, out_.data() + head_, take);
    head_ += take;
    if (head_ == out_.size()) {
        out_.clear();
        head_ = 0;
    } else if (head_ > (1u << 20) && head_ > out_.size() / 2) {
        // Runs when more than 1 MiB and more than half of the buffer is read, so fewer bytes move
        // than are dropped. With 2 MiB read out of 3 MiB, 1 MiB moves.
        out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
    got = static_cast<uint32_t>(take);
    return FT_OK;
}

// The lock ends with TakeCommands, so the hook may call back into the device without a deadlock.
FT_STATUS SimulatedAnalyzer::Write(const void* buffer, uint32_t n, uint32_t& written)
{
    const FT_STATUS status = TakeCommands(buffer, n, written);
    // A command's answer (or a fault it brings) wakes a host that waits.
    dataArrived_.notify_all();
    if (status == FT_OK && commandHook_)
        commandHook_();
    return status;
}

// A stalled download returns FT_OK with written below n, so callers must compare the two. Digits
// of a command cut off by the end of the buffer wait in digits_ for the next write.
FT_STATUS SimulatedAnalyzer::TakeCommands(const void* buffer, uint32_t n, uint32_t& written)
{
    std::lock_guard<std::mutex> lock(mutex_);
    written = 0;
    if (unplugged_)
        return FT_IO_ERROR;
    const auto* p = static_cast<const uint8_t*>(buffer);
    // Without this, events that came before the command would be produced later under the new
    // framing, channels or record state.
    if (realTime_ && rec_ != Rec::Stopped && streaming_)
        AdvanceTo(NowNs()); // what happened before the command goes first
    for (uint32_t i = 0; i < n; ++i) {
        // The stalled-download fault: the device stops taking configuration data.
        if (spec_.stallDownloadAfter && configuring_ && configBytes_ >= spec_.stallDownloadAfter)
            break;
        ReceiveByte(p[i]);
        ++written;
    }
    // Closes the wait for an "lm" suffix, so the suffix has to come in the same write as its mode
    // word.
    FlushPendingLog();
    if (!logBatch_.empty()) {
        if (commandLog_) {
            std::fwrite(logBatch_.data(), 1, logBatch_.size(), commandLog_);
            std::fflush(commandLog_);
        }
        logBatch_.clear();
    }
    return FT_OK;
}

// Drops unread bytes but leaves the clock, the carries and an open overflow as they are, so the
// stream goes on with correct times after the hole.
FT_STATUS SimulatedAnalyzer::Purge(uint32_t mask)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (unplugged_)
        return FT_IO_ERROR;
    if (mask & FT_PURGE_RX) {
        out_.clear();
        head_ = 0;
    }
    return FT_OK;
}

// Just the first size is checked, for 64 to 65536 bytes; the second is ignored, and neither is
// stored.
FT_STATUS SimulatedAnalyzer::SetUsbParameters(uint32_t inSize, uint32_t)
{
    if (spec_.failUsbParameters)
        return FT_IO_ERROR;
    return inSize >= 64 && inSize <= 65536 ? FT_OK : FT_INVALID_PARAMETER;
}

FT_STATUS SimulatedAnalyzer::SetBitMode(uint8_t, uint8_t mode)
{
    std::lock_guard<std::mutex> lock(mutex_);
    bitMode_ = mode;
    return FT_OK;
}

FT_STATUS SimulatedAnalyzer::SetLatencyTimer(uint8_t ms)
{
    if (ms < kShortestLatencyMs)
        return FT_INVALID_PARAMETER;
    latencyMs_.store(ms, std::memory_order_relaxed);
    return FT_OK;
}

// Compares bytes per span with one payload per latency by cross-multiplying, so a span of 0 needs
// no division. At a latency of 16 ms and a span of 8 ms, half a payload is enough for the quick
// pause. No bytes means the full latency.
int SimulatedAnalyzer::PacePauseMs(uint64_t bytes, uint64_t spanNs, int latencyMs, int quickMs)
{
    const int latency = std::max(latencyMs, quickMs);
    // Whole packets within a latency timer: the bridge sends each as it fills.
    const bool fills = bytes > 0 && bytes * static_cast<uint64_t>(latency) * 1000000u >= kPacketPayload * spanNs;
    return fills ? quickMs : latency;
}

// Returns whether there is still something to produce. In real time the lock is taken anew for
// each slice, so a long backlog does not shut the host out.
bool SimulatedAnalyzer::Pace()
{
    if (!realTime_) {
        std::lock_guard<std::mutex> lock(mutex_);
        Generate();
        return Producing();
    }
    // What is due now, taken once: a pacer that falls behind the clock still
    // returns, and comes back after its pause.
    uint64_t target = 0;
    uint64_t fromNs = 0;
    uint64_t bytesBefore = 0;
    uint64_t bytes = 0;
    uint64_t spanNs = 0;
    bool producing = false;
    for (bool first = true;; first = false) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (first) {
                // Read under the lock, together with the starting time and byte count that the
                // pause is worked out from after the last slice.
                target = NowNs();
                fromNs = generatedNs_;
                bytesBefore = bytesPut_;
            }
            if (!GenerateSlice(target)) {
                producing = Producing();
                bytes = bytesPut_ - bytesBefore;
                // A recording that starts between two slices sets generatedNs_ back to 0; the test
                // keeps the unsigned difference from wrapping.
                spanNs = generatedNs_ > fromNs ? generatedNs_ - fromNs : 0;
                break;
            }
        }
        // Called with mutex_ released, so the hook may use the device's public methods.
        if (sliceHook_)
            sliceHook_();
        LetWaitingHostIn();
    }
    pauseMs_.store(PacePauseMs(bytes, spanNs, LatencyTimer(), kShortestLatencyMs), std::memory_order_relaxed);
    if (bytes > 0)
        dataArrived_.notify_all();
    return producing;
}

bool SimulatedAnalyzer::Producing() const
{
    // What Generate works on: a recording (also a paused one, whose clock
    // and counter carries go on) or an outside start that is due.
    return streaming_ && firmwareLoaded_ && (rec_ != Rec::Stopped || outsideStartPending_);
}

// Returns a copy made under the lock, so the caller can walk through it while further commands
// arrive.
std::vector<std::string> SimulatedAnalyzer::Commands() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
}
bool SimulatedAnalyzer::FirmwareLoaded() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return firmwareLoaded_;
}
uint64_t SimulatedAnalyzer::FirmwareBytesReceived() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return firmwareBytes_;
}
bool SimulatedAnalyzer::PlusFeature() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return plusModel_ && plusFeature_;
}
bool SimulatedAnalyzer::Streaming() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return streaming_;
}
LineFraming SimulatedAnalyzer::ReceiverFraming() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return rx_;
}
int SimulatedAnalyzer::TransmissionMode() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return transmissionMode_;
}
int SimulatedAnalyzer::RecordState() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return rec_ == Rec::Recording ? 3 : rec_ == Rec::Paused ? 2 : 1;
}
uint8_t SimulatedAnalyzer::BitMode() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return bitMode_;
}
uint64_t SimulatedAnalyzer::GapItems() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return gapItems_;
}
uint64_t SimulatedAnalyzer::ItemsSent() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return itemsSent_;
}

// ---- commands ----------------------------------------------------------------

void SimulatedAnalyzer::LogCommand(const std::string& text)
{
    commands_.push_back(text);
    // Gathered here and written to the file once per write by TakeCommands, instead of a flush for
    // each command.
    logBatch_ += spec_.serialNumber + "\t" + text + "\n";
}

// Logs a mode word that was held back for its suffix and ends the wait for it. With nothing held
// back it just clears the flag.
void SimulatedAnalyzer::FlushPendingLog()
{
    if (!pendingLog_.empty()) {
        LogCommand(pendingLog_);
        pendingLog_.clear();
    }
    pendingModeWord_ = false;
}

// Takes the command stream a byte at a time: hex digits pile up in digits_ until a letter ends the
// command, so "0806R" is the digits "0806" and the letter 'R'. The letters a to f count as digits
// and cannot end a command. Before the firmware is loaded, a byte 0xFF switches to taking
// configuration data.
void SimulatedAnalyzer::ReceiveByte(uint8_t b)
{
    if (!analyzer_)
        return; // another FTDI device: none of our business
    if (!firmwareLoaded_) {
        if (configuring_) {
            ++configBytes_;
            ++firmwareBytes_;
            // The latest bytes shift through, so the word is found at whatever byte offset it
            // begins.
            syncShift_ = (syncShift_ << 8) | b;
            if (syncShift_ == 0xAA995566u)
                syncSeen_ = true;
            const uint64_t expected = plusModel_ ? kPlusDownloadSize : kStandardDownloadSize;
            // The byte count alone ends the download; whether it loads depends on the word having
            // been seen. After a refusal the next 0xFF begins a new attempt.
            if (configBytes_ == expected) {
                configuring_ = false;
                firmwareLoaded_ = syncSeen_;
                LogCommand(std::string(syncSeen_ ? "firmware loaded, " : "firmware refused, ")
                               .append(std::to_string(configBytes_))
                               .append(" bytes"));
            }
            return;
        }
        if (b == 0xFF) {
            FlushPendingLog();
            configuring_ = true;
            // The 0xFF that opens the download is its first byte, so it counts towards the
            // expected size and enters the shift register. firmwareBytes_ is not reset here: it
            // sums up the attempts.
            configBytes_ = 1;
            ++firmwareBytes_;
            syncShift_ = 0xFF;
            syncSeen_ = false;
            return;
        }
    }
    if (IsHexDigit(b)) {
        // A digit begins another command, so no suffix can follow the mode word any more.
        if (!pendingLog_.empty())
            FlushPendingLog();
        // A seventeenth digit: the first sixteen are logged as unknown, and this digit begins a
        // new number.
        if (static_cast<int>(digits_.size()) >= kMaxDigits) {
            LogCommand(std::string("!").append(digits_));
            digits_.clear();
        }
        digits_ += static_cast<char>(b);
        return;
    }
    const bool letter = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
    if (!letter) {
        FlushPendingLog();
        // The digits before the stray byte go with it: "12" and a carriage return are logged as
        // !12\x0D, and nothing runs.
        LogCommand(std::string("!").append(Printable(digits_ + static_cast<char>(b))));
        digits_.clear();
        return;
    }
    const std::string digits = digits_;
    digits_.clear();
    const char c = static_cast<char>(b);
    // Joins the suffix to its mode word in the log: "6803h" and "lm" become "6803hlm". The 'm'
    // acts on the word kept in lastModeWord_: 0x6803 has bit 0x4000 and turns the feature on,
    // 0x2803 turns it off. The next StartRecording takes its tick length from it.
    if (pendingModeWord_ && digits.empty() && (c == 'l' || c == 'm')) {
        pendingLog_ += c;
        if (c == 'm') {
            if (plusModel_)
                plusFeature_ = (lastModeWord_ & 0x4000) != 0;
            FlushPendingLog();
        }
        return;
    }
    FlushPendingLog();
    Command(digits, c);
}

// Runs one complete command. Unknown ones change nothing and are logged with a leading "!". Many
// cases compare the text and not the value, so leading zeros matter: "2w" sets the link, while
// "02w" is accepted without effect.
void SimulatedAnalyzer::Command(const std::string& digits, char letter)
{
    const std::string text = digits + letter;
    if (!firmwareLoaded_) {
        LogCommand(text); // an empty FPGA hears but does nothing
        return;
    }
    const uint64_t value = HexValue(digits);
    bool known = true;
    switch (letter) {
        case 'w':
            // From stopped this begins a new recording and resets the time. From paused it goes on
            // with the same clock, and while recording it does nothing.
            if (digits == "5") {
                if (rec_ == Rec::Stopped) {
                    StartRecording(registers_[0]);
                } else if (rec_ == Rec::Paused) {
                    rec_ = Rec::Recording;
                    if (streaming_)
                        PutItem(kItemControl, kControlRecording, NowNs());
                }
            } else if (digits == "6") {
                StopRecording();
            } else if (digits == "7") {
                if (rec_ == Rec::Recording) {
                    rec_ = Rec::Paused;
                    if (streaming_)
                        PutItem(kItemControl, kControlPaused, NowNs());
                }
            } else if (digits == "1" || digits == "2") {
                // "2" returns to the link of the spec, unless that is 1 itself; then it gives 0,
                // so that the two commands still differ.
                link_ = digits == "1" ? 1 : (spec_.link == 1 ? 0 : spec_.link);
                if (streaming_)
                    PutItem(kItemControl, static_cast<uint8_t>(kControlLinkBase | link_), NowNs());
            } else if (digits == "3" || digits == "4" || digits == "02" || digits == "00") {
            } else if (digits.size() == 4 && digits.substr(2) == "08") {
                // Sets one nibble of a 32-bit register, with index 0 as the highest. "3A08" puts
                // 0xA at bits 16 to 19 of register 0, as (7 - 3) * 4 = 16. Bit 3 of the index
                // picks the register, so "9A08" writes bits 24 to 27 of register 1.
                const unsigned index = static_cast<unsigned>(HexValue(digits.substr(0, 1)));
                const unsigned nibble = static_cast<unsigned>(HexValue(digits.substr(1, 1)));
                const unsigned shift = (7 - (index & 7)) * 4;
                uint32_t& reg = registers_[(index >> 3) & 1];
                reg = (reg & ~(0xFu << shift)) | (nibble << shift);
            } else {
                known = false;
            }
            break;
        case 'R':
            if (digits == "05") {
                const uint8_t answer[4] = {0x00, static_cast<uint8_t>((spec_.version << 4) | 0x03), 0x00,
                                           static_cast<uint8_t>(link_)};
                // Answers are raw bytes and not items: they go out with the stream off too, and an
                // overflow does not hold them back.
                PutRaw(answer, 4);
            } else if (digits == "0F" || digits == "0f") {
                const uint8_t answer[2] = {0xD0, static_cast<uint8_t>(spec_.memoryOk ? 0x01 : 0x02)};
                PutRaw(answer, 2);
            } else if (digits != "0806" && digits != "0006") {
                known = false;
            }
            break;
        case 'N':
            if (digits == "AA" || digits == "aa") {
                const uint8_t answer[2] = {0xD1, 0x2A};
                PutRaw(answer, 2);
            } else {
                known = false;
            }
            break;
        case 'h':
        case 'H':
            if (digits.size() != 4) {
                known = false;
            } else if (value & 0x2000) {
                ApplyModeWord(static_cast<unsigned>(value), letter == 'h');
                if (letter == 'h') {
                    // "lm" may follow: it settles the plus feature.
                    pendingLog_ = text;
                    pendingModeWord_ = true;
                    // Skips the log call below. FlushPendingLog writes this command later, with
                    // its suffix if one comes.
                    return;
                }
            } else if ((value & 0xFF00) == 0x0800 || (value & 0xFF00) == 0x0900) {
                SendMeter((value & 0xFF00) == 0x0900);
            } else {
                known = false;
            }
            break;
        case 'V':
            if (digits.size() == 8 && plusModel_) {
                // Eight digits on a plus model are the rate itself: "0001C200V" sets 115200. Zero
                // is raised to 1 because later code divides by the rate.
                rx_.bitRate = static_cast<uint32_t>(std::max<uint64_t>(value, 1));
            } else if (digits.size() >= 5) {
                // The first digit is a power of two and the rest is a count. "00EBF" gives 3775 /
                // 0.032768, rounded to 115204; "10EBF" gives half of that, 57602. The limits keep
                // the conversion to an integer in range and the rate above zero.
                const int i = static_cast<int>(HexValue(digits.substr(0, 1)));
                const double n = static_cast<double>(HexValue(digits.substr(1)));
                const double rate = n / (0.032768 * static_cast<double>(1u << i));
                rx_.bitRate = static_cast<uint32_t>(std::max(1.0, std::min(rate + 0.5, 1e9)));
            } else {
                known = false;
                break;
            }
            // Makes the next restarted meter report a framing status, once.
            bitrateChanged_ = true;
            break;
        case 'o': {
            const unsigned v = static_cast<unsigned>(value) & 0xFF;
            if (v == 0x37) {
                rx_.dataBits = 9;
                rx_.parity = 'N';
            } else {
                // The low two bits are the data bits less 5, and the bits under 0x1C pick the
                // parity. 0x03 is 8 data bits without parity, 0x07 is 8 with even parity.
                rx_.dataBits = static_cast<int>(v & 3) + 5;
                switch (v & 0x1C) {
                    case 0x0C: rx_.parity = 'O'; break;
                    case 0x04: rx_.parity = 'E'; break;
                    case 0x1C: rx_.parity = 'M'; break;
                    case 0x14: rx_.parity = 'S'; break;
                    default: rx_.parity = 'N'; break;
                }
            }
            break;
        }
        case 'k': eventMask_ = static_cast<uint8_t>(value); break;
        case 'J': transmissionMode_ = static_cast<int>(value & 0x0F); break;
        case 'O':
        case 'S':
        case 'W':
        case 'U': break; // set-up and send texts the model does not need
        default: known = false; break;
    }
    LogCommand(known ? text : std::string("!").append(text));
}

void SimulatedAnalyzer::ApplyModeWord(unsigned word, bool)
{
    lastModeWord_ = word;
    dataA_ = word & 0x0001;
    dataB_ = word & 0x0002;
    meterA_ = word & 0x0010;
    meterB_ = word & 0x0020;
    logicMode_ = word & 0x0200;
    const bool on = (word & 0x0800) != 0;
    // Start-up work is done just when the stream goes from off to on. Sending the word again while
    // it runs changes the inputs and the meters but does not restart the delay of an outside
    // start.
    if (on && !streaming_) {
        streaming_ = true;
        streamSince_ = std::chrono::steady_clock::now();
        PutItem(kItemControl, static_cast<uint8_t>(kControlLinkBase | link_), NowNs());
        if (spec_.outsideStart && rec_ == Rec::Stopped)
            outsideStartPending_ = true;
    } else if (!on) {
        // Leaves the record state alone: a recording stays a recording, but nothing is produced
        // while the stream is off.
        streaming_ = false;
        outsideStartPending_ = false;
    }
}

// Resets what belongs to one recording: clock, carries, gap state, script position, trains, points
// and receivers. The line levels and the valid state carry over. With the stream off the recording
// begins without start items.
void SimulatedAnalyzer::StartRecording(uint32_t startValue)
{
    rec_ = Rec::Recording;
    recordStart_ = std::chrono::steady_clock::now();
    // Must come before the first item, since PutItem divides by the tick length.
    tickNs_ = model_ ? model_->TickNs(plusFeature_) : kStandardTickNs;
    generatedNs_ = 0;
    periodsSent_ = 0;
    nextCarryNs_ = 0;
    overflow_ = forcedOverrun_ = false;
    lostWraps_ = 0;
    // The outermost frame runs the script once. It points into spec_, so the script must not
    // change while it runs.
    frames_.assign(1, Frame{&spec_.script, 0, 0, false, 0});
    cursorNs_ = 0;
    scriptDone_ = false;
    stepsWithoutTime_ = 0;
    busyUntil_[0] = busyUntil_[1] = 0;
    trains_[0].clear();
    trains_[1].clear();
    points_.clear();
    receivers_[0] = receivers_[1] = Receiver{};
    if (!streaming_)
        return;
    // Sends the value highest nibble first, with its position in the upper half of the byte:
    // 0x12345678 goes out as 0x01, 0x12 and so on to 0x78.
    for (int i = 0; i < 8; ++i)
        PutItem(kItemStartNibble, static_cast<uint8_t>((i << 4) | ((startValue >> ((7 - i) * 4)) & 15)), 0);
    PutItem(kItemControl, kControlRecording, 0);
}

void SimulatedAnalyzer::StopRecording()
{
    if (rec_ == Rec::Stopped)
        return;
    // Set before NowNs is asked, which then returns the time already generated. So the stop item
    // does not get a later time whose carries were not sent.
    rec_ = Rec::Stopped;
    if (streaming_)
        PutItem(kItemControl, kControlStopped, NowNs());
    frames_.clear();
    trains_[0].clear();
    trains_[1].clear();
    points_.clear();
    scriptDone_ = true;
}

void SimulatedAnalyzer::SendMeter(bool restart)
{
    if (!streaming_)
        return;
    // Input A is used unless just B has its meter on.
    const int input = meterA_ || !meterB_ ? 0 : 1;
    const uint64_t now = NowNs();
    if (spec_.lineGiven[input]) {
        const uint32_t rate = spec_.line[input].bitRate;
        if (plusModel_) {
            PutItem(kItemMeter, 0x00, now);
            // The low 28 bits of the rate follow as nibbles tagged 1 to 7, highest first. 115200
            // is 0x1C200, so tags 3, 4 and 5 send 0x31, 0x4C and 0x52.
            for (int tag = 1; tag <= 7; ++tag)
                PutItem(kItemMeter, static_cast<uint8_t>((tag << 4) | ((rate >> ((7 - tag) * 4)) & 15)), now);
        } else {
            const uint32_t c1 = 255;
            // The rate goes out as a pair of counts, and 255 * 32e6 / c2 gives it back. At 115200,
            // c2 is 70833. c1 takes tags 0 and 1, c2 takes tags 2 to 9, highest nibble first.
            const auto c2 = static_cast<uint32_t>(c1 * 32e6 / rate + 0.5);
            PutItem(kItemMeter, static_cast<uint8_t>(0x00 | (c1 >> 4)), now);
            PutItem(kItemMeter, static_cast<uint8_t>(0x10 | (c1 & 15)), now);
            for (int tag = 2; tag <= 9; ++tag)
                PutItem(kItemMeter, static_cast<uint8_t>((tag << 4) | ((c2 >> ((9 - tag) * 4)) & 15)), now);
        }
    }
    if (restart && transmissionMode_ == 5) {
        // An SSI measurement: the word's nibbles tagged 15 down to 0.
        if (spec_.ssiScanGiven)
            for (int tag = 15; tag >= 0; --tag)
                PutItem(kItemCpu, static_cast<uint8_t>((tag << 4) | ((spec_.ssiScanWord >> (tag * 4)) & 15)), now);
        // bitrateChanged_ stays set here, so the framing status is still due once another mode
        // measures.
        return;
    }
    if (restart && bitrateChanged_) {
        // The framing status word, as a receiver at the configured rate sees the line.
        bitrateChanged_ = false;
        uint8_t status = 0xA0; // too few data
        if (spec_.lineGiven[input]) {
            const LineFraming& f = spec_.line[input];
            const double ratio = static_cast<double>(rx_.bitRate) / f.bitRate;
            // A rate more than 3 % off, or a mark or space parity, gives 0xC0. Otherwise the byte
            // has the layout of the 'o' command: 8 bits without parity give 0x03, even parity
            // 0x07, odd parity 0x0F.
            if (ratio < 0.97 || ratio > 1.03 || f.parity == 'M' || f.parity == 'S')
                status = 0xC0;
            else if (f.dataBits == 9)
                status = 0x90;
            else
                status = static_cast<uint8_t>((f.dataBits - 5) | (f.parity == 'N' ? 0 : 0x04) |
                                              (f.parity == 'O' ? 0x08 : 0));
        }
        PutItem(kItemCpu, status, now);
    }
}

// ---- stream ------------------------------------------------------------------

uint64_t SimulatedAnalyzer::NowNs() const
{
    // Virtual time is just how far the stream has been generated. In real time the maximum keeps a
    // clock reading from falling behind items that are already sent.
    if (!realTime_ || rec_ == Rec::Stopped)
        return generatedNs_;
    const auto elapsed = std::chrono::steady_clock::now() - recordStart_;
    return std::max<uint64_t>(
        generatedNs_, static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()));
}

void SimulatedAnalyzer::StartOutsideIfDue()
{
    if (!outsideStartPending_)
        return;
    const auto waited = std::chrono::steady_clock::now() - streamSince_;
    // Under the virtual clock the delay is skipped: the start comes with the first generation
    // after the stream goes on.
    if (!realTime_ ||
        static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(waited).count()) >=
            spec_.outsideStartDelayNs) {
        outsideStartPending_ = false;
        StartRecording(spec_.outsideStartValue);
    }
}

void SimulatedAnalyzer::Generate()
{
    if (!streaming_ || !firmwareLoaded_)
        return;
    StartOutsideIfDue();
    if (rec_ == Rec::Stopped)
        return;
    if (realTime_) {
        const uint64_t target = NowNs();
        while (GenerateSlice(target)) {
        }
        return;
    }
    // Jumps from event to event until enough is buffered or nothing is left. The next event is the
    // earliest of the script's next step, the first unit of a train and the first point.
    while (rec_ != Rec::Stopped && Buffered() < kVirtualAhead) {
        uint64_t next = scriptDone_ ? kNever : cursorNs_;
        if (const Train* t = NextTrain())
            next = std::min(next, t->nextNs);
        if (!points_.empty())
            next = std::min(next, points_.front().timeNs);
        if (next == kNever) {
            if (generatedNs_ < cursorNs_ && cursorNs_ != kNever)
                AdvanceTo(cursorNs_); // the script's last wait
            break;
        }
        // At least 1 ns further each time, so that an event at the present time cannot keep the
        // loop in place.
        AdvanceTo(std::max(next, generatedNs_ + 1));
    }
}

// One bounded piece of work under the caller's lock; returns true while time up to the target is
// left.
bool SimulatedAnalyzer::GenerateSlice(uint64_t targetNs)
{
    if (!streaming_ || !firmwareLoaded_)
        return false;
    StartOutsideIfDue();
    if (rec_ == Rec::Stopped)
        return false;
    // What happened meanwhile first: the first item that finds room ends
    // the overflow at its own time, with every counter wrap before it.
    if (generatedNs_ < targetNs)
        AdvanceTo(std::min(targetNs, SaturatingAdd(generatedNs_, kPaceSliceNs)));
    // A quiet line ends it here, where the wraps were counted up to:
    // a later clock reading would lack the wraps since then and step back.
    if (overflow_ && !forcedOverrun_ && Room() >= capacity_ / 4)
        PutItem(kItemGap, 0, generatedNs_);
    return rec_ != Rec::Stopped && generatedNs_ < targetNs;
}

// Runs the script up to the target, then fires trains and points in time order. The steps must
// come first, since they schedule the events that are to be merged. It may stop short of the
// target under the virtual clock; callers then call again.
void SimulatedAnalyzer::AdvanceTo(uint64_t targetNs)
{
    if (rec_ == Rec::Stopped)
        return;
    // Under the virtual clock one call covers a bounded span: a long wait is
    // a long run of counter carries, which the host gets as it reads them.
    const uint64_t reach = realTime_ ? kNever : SaturatingAdd(generatedNs_, kMaxCarriesAhead * 8192 * tickNs_);
    for (;;) {
        while (!scriptDone_ && cursorNs_ <= targetNs)
            if (!ExecuteStep())
                break;
        const uint64_t limit = scriptDone_ ? targetNs : std::min(targetNs, cursorNs_);
        Train* train = NextTrain();
        const Point* point = points_.empty() ? nullptr : &points_.front();
        // At equal times the lower sequence number wins, so events keep the order in which they
        // were scheduled.
        const bool takePoint = point &&
            (!train || point->timeNs < train->nextNs || (point->timeNs == train->nextNs && point->seq < train->seq));
        const uint64_t when = takePoint ? point->timeNs : train ? train->nextNs : kNever;
        if (when > limit)
            break;
        if (when > reach)
            break; // the rest on the next call
        // Decoded characters come first, since each sends the carries due before its own stamp.
        // With the two calls swapped, a character could follow a carry that is later than itself.
        RunReceivers(static_cast<double>(when));
        EmitCarries(when);
        generatedNs_ = std::max(generatedNs_, when);
        if (takePoint) {
            // Copied because pop_front destroys the original and FirePoint may insert further
            // points.
            const Point p = *point;
            points_.pop_front();
            FirePoint(*p.step, p.timeNs);
            // An outside stop has cleared the trains and points, so the pointers taken above are
            // no longer valid.
            if (rec_ == Rec::Stopped)
                return;
        } else {
            FireTrain(*train);
            if (train->done)
                trains_[train->input].pop_front();
        }
    }
    // Covers the quiet time after the last event, so the carries go on although nothing happens on
    // the lines.
    const uint64_t final = std::min(scriptDone_ ? targetNs : std::min(targetNs, cursorNs_), reach);
    if (final == kNever)
        return;
    RunReceivers(static_cast<double>(final));
    EmitCarries(final);
    generatedNs_ = std::max(generatedNs_, final);
}

// Does one thing per call: runs a step, begins the next round of a loop, or leaves it. Returns
// false once the script has ended. Loops are a stack of frames, so they can nest.
bool SimulatedAnalyzer::ExecuteStep()
{
    if (frames_.empty()) {
        scriptDone_ = true;
        return false;
    }
    Frame& f = frames_.back();
    if (f.index >= f.steps->size()) {
        if (frames_.size() == 1) {
            frames_.clear();
            scriptDone_ = true;
            return false;
        }
        if (f.forever || f.remaining > 0) {
            // A loop that lets no time pass would spin for ever: end the script.
            if (cursorNs_ == f.cursorAtStart && ++stepsWithoutTime_ > 10000) {
                frames_.clear();
                scriptDone_ = true;
                return false;
            }
            if (!f.forever)
                --f.remaining;
            f.index = 0;
            f.cursorAtStart = cursorNs_;
            return true;
        }
        frames_.pop_back();
        return true;
    }
    // The index moves on before the step runs: a Repeat pushes a frame, which can move the frames
    // in memory and leave f dangling. s is part of the script and stays valid.
    const Step& s = (*f.steps)[f.index++];
    const uint64_t before = cursorNs_;
    switch (s.kind) {
        case Step::Send:
            if (!s.units.empty())
                ScheduleTrain(s.input, &s.units, s.units.size(), s.parallel);
            break;
        case Step::Flood:
            // For a Flood the input is a bit mask, 3 meaning both. Both trains are scheduled as
            // parallel so that they begin together; the cursor then moves to the later end.
            for (int input = 0; input < 2; ++input)
                if (s.input & (1 << input))
                    ScheduleTrain(input, nullptr, s.count, true);
            if (!s.parallel)
                for (int input = 0; input < 2; ++input)
                    if (s.input & (1 << input))
                        cursorNs_ = std::max(cursorNs_, busyUntil_[input]);
            break;
        case Step::Wait: cursorNs_ = SaturatingAdd(cursorNs_, s.ns); break;
        case Step::At: cursorNs_ = std::max(cursorNs_, s.ns); break;
        case Step::Repeat: {
            const uint64_t cursor = cursorNs_;
            // The push is the first round, so a count of 3 leaves 2 to go. A count of 0 repeats
            // without end.
            frames_.push_back(Frame{&s.body, 0, s.count ? s.count - 1 : 0, s.count == 0, cursor});
            break;
        }
        // The other kinds take no script time: they become points at the cursor and fire when the
        // stream gets there.
        default: AddPoint(Point{cursorNs_, seq_++, &s}); break;
    }
    if (cursorNs_ != before)
        stepsWithoutTime_ = 0;
    return true;
}

// Tells whether the receiver's settings fit the line: same data bits and parity, and a rate within
// 2 %, so for 115200 from 112897 to 117503. If so, characters are passed on directly; if not, they
// go through the edge-by-edge receiver.
bool SimulatedAnalyzer::Matched(int input) const
{
    // Asked for every character: the answers hold until the receiver is set up anew.
    if (!matchedKnown_ || !(matchedFor_ == rx_)) {
        for (int i = 0; i < 2; ++i) {
            const LineFraming& f = spec_.line[i];
            const double ratio = static_cast<double>(rx_.bitRate) / f.bitRate;
            matched_[i] = ratio > 0.98 && ratio < 1.02 && f.dataBits == rx_.dataBits && f.parity == rx_.parity;
        }
        matchedFor_ = rx_;
        matchedKnown_ = true;
    }
    return matched_[input];
}

void SimulatedAnalyzer::ScheduleTrain(int input, const std::vector<WireUnit>* units, uint64_t count, bool parallel)
{
    Train t;
    t.input = input;
    t.seq = seq_++;
    // A train waits for the one before it on the same input, even if that one was scheduled as
    // parallel.
    t.startNs = std::max(cursorNs_, busyUntil_[input]);
    t.framing = spec_.line[input];
    t.units = units;
    t.count = count;
    // Stays so for a flood with count 0, which does not end. busyUntil_ then keeps later trains of
    // this input from coming due.
    uint64_t end = kNever;
    if (units) {
        uint64_t bits = 0, idle = 0;
        for (const WireUnit& u : *units) {
            if (u.kind == WireUnit::Idle)
                idle = SaturatingAdd(idle, u.idleNs);
            else
                bits += u.kind == WireUnit::Break ? 2 * t.framing.FrameBits() + 1 : t.framing.FrameBits();
        }
        end = SaturatingAdd(SaturatingAdd(t.startNs, idle), BitsNs(bits, t.framing.bitRate));
    } else if (count) {
        end = SaturatingAdd(t.startNs, BitsNs(count * t.framing.FrameBits(), t.framing.bitRate));
    }
    busyUntil_[input] = end;
    if (!parallel)
        cursorNs_ = std::max(cursorNs_, end);
    // A receiver reports a character at the middle of its stop bit.
    const uint64_t stampBits = 1 + t.framing.dataBits + (t.framing.parity == 'N' ? 0 : 1) + 1;
    // Twice the bits less one over twice the rate puts the half bit into integers. For 8 data bits
    // without parity stampBits is 10, so 9.5 bits at 115200 give 82465 ns.
    t.stampNs = (2 * stampBits - 1) * 1000000000ull / (2ull * t.framing.bitRate);
    t.nextNs = TrainUnitNs(t);
    trains_[input].push_back(t);
}

// Points stay in time order: an overrun's end lies ahead of the steps after it.
void SimulatedAnalyzer::AddPoint(const Point& p)
{
    auto at = std::upper_bound(points_.begin(), points_.end(), p, [](const Point& a, const Point& b) {
        return a.timeNs < b.timeNs || (a.timeNs == b.timeNs && a.seq < b.seq);
    });
    points_.insert(at, p);
}

SimulatedAnalyzer::Train* SimulatedAnalyzer::NextTrain()
{
    // The trains of one input follow each other: only the first one runs.
    Train* a = trains_[0].empty() ? nullptr : &trains_[0].front();
    Train* b = trains_[1].empty() ? nullptr : &trains_[1].front();
    if (!a || !b)
        return a ? a : b;
    return b->nextNs < a->nextNs || (b->nextNs == a->nextNs && b->seq < a->seq) ? b : a;
}

uint64_t SimulatedAnalyzer::TrainUnitNs(const Train& t) const
{
    // Worked out from the bits since the train's start, so rounding does not add up: three 10-bit
    // frames at 115200 end at 260416 ns, while three rounded frames would give 260415.
    const uint64_t start = SaturatingAdd(SaturatingAdd(t.startNs, t.idleNs), BitsNs(t.bits, t.framing.bitRate));
    if (t.units && (*t.units)[t.index].kind == WireUnit::Idle)
        return start;
    if (!Matched(t.input))
        return start; // the wire gets the frame at its start; the receiver decides later
    return SaturatingAdd(start, t.stampNs);
}

// Sends one unit and sets the time of the next, or marks the train done for AdvanceTo to remove.
// The match is asked anew for each unit, as a command may have changed the receiver in the middle
// of a train.
void SimulatedAnalyzer::FireTrain(Train& t)
{
    WireUnit u;
    if (t.units) {
        u = (*t.units)[t.index];
    } else {
        // Flood pattern: a counter on A, a different one on B.
        u.value = static_cast<uint16_t>(t.input == 0 ? (t.index & 0xFF) : ((t.index * 7 + 0x55) & 0xFF));
    }
    if (u.kind == WireUnit::Idle) {
        t.idleNs = SaturatingAdd(t.idleNs, u.idleNs);
    } else {
        if (Matched(t.input)) {
            // Bit 1 stands for a framing error and bit 2 for a parity error; both together, 3,
            // mean a break.
            int flags = 0;
            uint16_t value = u.value;
            switch (u.kind) {
                case WireUnit::ParityError: flags = 2; break;
                case WireUnit::FramingError: flags = 1; break;
                case WireUnit::Break:
                    flags = 3;
                    value = 0;
                    break;
                default: break;
            }
            // A nine-bit 0x141 is sent as 0x41 with flag 2.
            if (rx_.dataBits == 9 && (value & 0x100))
                flags |= 2; // the parity flag carries the ninth data bit
            Character(t.input, static_cast<uint16_t>(value & 0xFF), flags, t.nextNs);
        } else {
            const uint64_t start = SaturatingAdd(SaturatingAdd(t.startNs, t.idleNs), BitsNs(t.bits, t.framing.bitRate));
            PushWire(t.input, t.framing, u, start);
        }
        t.bits += u.kind == WireUnit::Break ? 2 * t.framing.FrameBits() + 1 : t.framing.FrameBits();
    }
    ++t.index;
    // A flood with count 0 passes neither test and goes on until the recording ends.
    if ((t.count && t.index >= t.count) || (t.units && t.index >= t.units->size())) {
        t.done = true;
        return;
    }
    t.nextNs = TrainUnitNs(t);
}

void SimulatedAnalyzer::FirePoint(const Step& step, uint64_t timeNs)
{
    const bool recording = rec_ == Rec::Recording;
    switch (step.kind) {
        // An item goes out when a line enabled in eventMask_ changes: from 0x01 to 0x03, mask 0x02
        // reports and mask 0x01 does not. The levels are kept while paused too, so the next
        // comparison starts from the true state.
        case Step::Lines:
            if (recording && ((step.value ^ levels_) & eventMask_))
                PutItem(kItemLineState, step.value, timeNs);
            levels_ = step.value;
            break;
        case Step::Valid:
            if (recording && step.value != valid_)
                PutItem(kItemValidState, step.value, timeNs);
            valid_ = step.value;
            break;
        case Step::Cpu:
            if (recording)
                for (const WireUnit& u : step.units)
                    PutItem(kItemCpu, static_cast<uint8_t>(u.value), timeNs);
            break;
        case Step::LostWord: dropNextWord_ = true; break;
        case Step::Overrun: {
            if (!overflow_) {
                // Must come before overflow_ is set, or PutItem would treat the gap's beginning as
                // lost. If an overflow is already open, the overrun just prolongs it.
                PutItem(kItemGap, 0, timeNs);
                ++gapItems_;
                overflow_ = true;
                lostWraps_ = 0;
            }
            forcedOverrun_ = true;
            AddPoint(Point{SaturatingAdd(timeNs, step.ns), seq_++, &kOverrunEnd});
            break;
        }
        case Step::OverrunEnd:
            // Cleared first, since PutItem keeps dropping while it is set. If a real-time buffer
            // still lacks room, the gap stays open until a later item or slice finds some.
            forcedOverrun_ = false;
            if (overflow_)
                PutItem(kItemGap, 0, timeNs); // PutItem turns this into the gap's end
            break;
        case Step::Unplug: unplugged_ = true; break;
        case Step::ReadError: readError_ = true; break;
        case Step::OutsideStop: StopRecording(); break;
        default: break;
    }
}

// A character on a disabled input, or one that arrives while paused, is dropped without a trace.
// Error flags travel as a control item with the same stamp, ahead of the character they belong to.
void SimulatedAnalyzer::Character(int input, uint16_t value, int flags, uint64_t stampNs)
{
    if (rec_ != Rec::Recording || (input == 0 ? !dataA_ : !dataB_))
        return;
    EmitCarries(stampNs);
    if (flags)
        PutItem(kItemControl, ErrorFlagsControl(input, flags), stampNs);
    PutItem(static_cast<uint8_t>(input), static_cast<uint8_t>(value), stampNs);
}

// Writes one frame as level changes for a receiver with other settings to sample. An edge is
// stored just where the level changes: 0x00 with 8 data bits and no parity makes one fall at the
// start bit and one rise at the stop bit.
void SimulatedAnalyzer::PushWire(int input, const LineFraming& f, const WireUnit& u, uint64_t startNs)
{
    Receiver& r = receivers_[input];
    const double bit = 1e9 / f.bitRate;
    double t = static_cast<double>(startNs);
    // With no edges stored the line is idle, which is high.
    uint8_t level = r.edges.empty() ? 1 : r.edges.back().second;
    auto put = [&](uint8_t l, double bits) {
        if (l != level) {
            r.edges.emplace_back(t, l);
            level = l;
        }
        t += bits * bit;
    };
    if (u.kind == WireUnit::Break) {
        put(0, 2.0 * f.FrameBits());
        put(1, 1);
    } else {
        put(0, 1);
        for (int i = 0; i < f.dataBits; ++i)
            put(static_cast<uint8_t>((u.value >> i) & 1), 1);
        if (f.parity != 'N') {
            int p = ParityBit(u.value, f.dataBits, f.parity);
            if (u.kind == WireUnit::ParityError)
                p ^= 1;
            put(static_cast<uint8_t>(p), 1);
        }
        put(u.kind == WireUnit::FramingError ? 0 : 1, 1);
        // With one stop bit this lasts no time but still raises the line after a low stop bit, so
        // the next start bit makes a falling edge.
        put(1, f.stopBits - 1);
    }
    if (level != 1) {
        r.edges.emplace_back(t, 1);
        level = 1;
    }
    r.lastEnd = t;
}

void SimulatedAnalyzer::RunReceivers(double horizon)
{
    if (receivers_[0].edges.empty() && receivers_[1].edges.empty())
        return;
    std::vector<RxChar>& chars = received_; // kept: this runs before every event
    chars.clear();
    RunReceiver(0, horizon, chars);
    RunReceiver(1, horizon, chars);
    // The two receivers run one after the other, so their characters have to be merged by time
    // before they are sent.
    std::sort(chars.begin(), chars.end(), [](const RxChar& a, const RxChar& b) { return a.stampNs < b.stampNs; });
    for (const RxChar& c : chars)
        Character(c.input, c.value, c.flags, static_cast<uint64_t>(c.stampNs));
}

// Finds a falling edge and samples the middle of each bit at the receiver's own rate. At twice the
// line's rate, 0x01 sent with 8 data bits and no parity is read as 0x06 with a framing error,
// since each line bit is sampled twice. Its place is kept between calls.
void SimulatedAnalyzer::RunReceiver(int input, double horizon, std::vector<RxChar>& out)
{
    Receiver& r = receivers_[input];
    if (r.edges.empty())
        return;
    const double bit = 1e9 / rx_.bitRate;
    const int dataBits = rx_.dataBits;
    const bool parity = rx_.parity != 'N';
    const int n = 1 + dataBits + (parity ? 1 : 0) + 1;
    auto levelAt = [&](double x) -> int {
        auto it = std::upper_bound(r.edges.begin(), r.edges.end(), x,
                                   [](double v, const std::pair<double, uint8_t>& e) { return v < e.first; });
        return it == r.edges.begin() ? 1 : std::prev(it)->second;
    };
    auto nextEdge = [&](double from, uint8_t level) -> double {
        auto it = std::lower_bound(r.edges.begin(), r.edges.end(), from,
                                   [](const std::pair<double, uint8_t>& e, double v) { return e.first < v; });
        for (; it != r.edges.end(); ++it)
            if (it->second == level)
                return it->first;
        return -1;
    };
    for (;;) {
        if (r.waitHigh) {
            const double up = nextEdge(r.searchFrom, 1);
            if (up < 0 || up > horizon)
                break;
            r.searchFrom = up;
            r.waitHigh = false;
        }
        const double edge = nextEdge(r.searchFrom, 0);
        if (edge < 0 || edge > horizon)
            break;
        const double last = edge + (n - 0.5) * bit;
        // The frame's last sample lies beyond what is known so far. searchFrom still points before
        // the edge, so a later call takes the same frame again.
        if (last > horizon)
            break;
        if (levelAt(edge + 0.5 * bit) != 0) {
            r.searchFrom = edge + 0.5 * bit; // a glitch, not a start bit
            continue;
        }
        uint16_t value = 0;
        for (int i = 0; i < dataBits; ++i)
            value = static_cast<uint16_t>(value | (levelAt(edge + (1.5 + i) * bit) << i));
        int flags = 0;
        int parityLevel = 0;
        if (parity) {
            parityLevel = levelAt(edge + (1.5 + dataBits) * bit);
            if (parityLevel != ParityBit(value, dataBits, rx_.parity))
                flags |= 2;
        }
        const int stop = levelAt(last);
        // A low stop bit after nothing but low bits is a break and replaces the flags; otherwise
        // the framing error is added to a parity error.
        if (!stop)
            flags = (value == 0 && parityLevel == 0) ? 3 : (flags | 1);
        if (dataBits == 9 && (value & 0x100))
            flags |= 2;
        out.push_back(RxChar{last, input, static_cast<uint16_t>(value & 0xFF), flags});
        r.searchFrom = last;
        // After a low stop bit the line must go high before another start bit counts; otherwise
        // one long low would be read as many characters.
        r.waitHigh = !stop;
    }
    // Forget edges the receiver has passed (keep the one that gives the level).
    if (r.edges.size() > 1024) {
        auto it = std::upper_bound(r.edges.begin(), r.edges.end(), r.searchFrom,
                                   [](double v, const std::pair<double, uint8_t>& e) { return v < e.first; });
        if (it != r.edges.begin())
            r.edges.erase(r.edges.begin(), std::prev(it));
    }
}

// Stamps carry 13 bits of the tick count, so a carry goes out for each 8192 ticks and lets the
// host count the wraps. For tick 20000 the carries are those of ticks 8192 and 16384, and the next
// is due at 24576.
void SimulatedAnalyzer::EmitCarries(uint64_t timeNs)
{
    // Asked before every item: the next wrap's time, without a division.
    if (timeNs < nextCarryNs_)
        return;
    const uint64_t period = (timeNs / tickNs_) >> 13;
    while (periodsSent_ < period) {
        ++periodsSent_;
        PutItem(kItemControl, kControlCarry, (periodsSent_ << 13) * tickNs_);
    }
    nextCarryNs_ = ((periodsSent_ + 1) << 13) * tickNs_;
}

// Stamps an item and sends it, or handles the overflow. A gap begins when less than 8 bytes are
// free and ends when a quarter of the buffer is, so it does not flicker at the edge. The caller
// must have sent the carries up to timeNs, or the stamp belongs to the wrong period.
void SimulatedAnalyzer::PutItem(uint8_t code, uint8_t data, uint64_t timeNs)
{
    const bool carry = code == kItemControl && data == kControlCarry;
    const uint32_t tick13 = static_cast<uint32_t>((timeNs / tickNs_) & 8191);
    uint8_t item[4];
    if (overflow_) {
        // Lost: count the counter wraps so that the gap's end keeps the time right.
        if (carry) {
            ++lostWraps_;
            return;
        }
        if (forcedOverrun_ || (realTime_ && Room() < capacity_ / 4))
            return;
        overflow_ = false;
        do {
            // One marker holds up to 255 wraps: 600 go out as 255, 255 and 90. With none lost, the
            // loop still sends one marker with 0.
            const uint8_t n = static_cast<uint8_t>(std::min<uint64_t>(lostWraps_, 255));
            lostWraps_ -= n;
            EncodeItem(kItemGap, n, tick13, item);
            PutRaw(item, 4);
            ++gapItems_;
        } while (lostWraps_);
        if (code == kItemGap)
            return; // that was the end marker itself
    }
    if (realTime_ && Room() < 8 && code != kItemGap) {
        // The device buffer is full: the gap's beginning, then nothing until
        // room returns. A wrap that finds no room is counted at the gap's
        // end; the beginning keeps the time before that wrap.
        EncodeItem(kItemGap, 0, carry ? 8191 : tick13, item);
        PutRaw(item, 4);
        ++gapItems_;
        overflow_ = true;
        lostWraps_ = carry ? 1 : 0;
        return;
    }
    EncodeItem(code, data, tick13, item);
    // An item is two 16-bit words. Sending just the second leaves the host one word out of step
    // with the items that follow.
    if (dropNextWord_) {
        dropNextWord_ = false;
        PutRaw(item + 2, 2);
        return;
    }
    PutRaw(item, 4);
}

// The one way into the output buffer. bytesPut_ tells Pace how much a run has made; itemsSent_
// counts calls, so a command's answer counts as one too. It does not check for room, which is up
// to the caller.
void SimulatedAnalyzer::PutRaw(const uint8_t* bytes, size_t n)
{
    out_.insert(out_.end(), bytes, bytes + n);
    bytesPut_ += n;
    ++itemsSent_;
}

} // namespace qvx::device::sim
