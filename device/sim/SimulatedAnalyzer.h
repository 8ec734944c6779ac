#pragma once

#include "device/ftdi/FtdiApi.h"
#include "device/sim/Scenario.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace qvx::device {
struct AnalyzerModel;
}

namespace qvx::device::sim {

// A model of the analyzer behind its FTDI bridge: the command parser, firmware
// loading, and the word stream of the scripted line traffic. Thread-safe: the
// reader, the command writer and the pacing thread may call at once.
class SimulatedAnalyzer {
public:
    SimulatedAnalyzer(const DeviceSpec& spec, bool realTime, size_t bufferBytes, std::FILE* commandLog);
    SimulatedAnalyzer(const SimulatedAnalyzer&) = delete;
    SimulatedAnalyzer& operator=(const SimulatedAnalyzer&) = delete;

    const DeviceSpec& Spec() const { return spec_; }
    bool IsAnalyzer() const { return analyzer_; }
    bool IsPlusModel() const { return plusModel_; }

    bool TryOpen();
    void Close();
    bool IsOpen() const;

    FT_STATUS QueueStatus(uint32_t& received);
    // QueueStatus once bytes wait, or after `timeoutMs` without any.
    FT_STATUS WaitQueueStatus(uint32_t timeoutMs, uint32_t& received);
    FT_STATUS Read(void* buffer, uint32_t n, uint32_t& got);
    FT_STATUS Write(const void* buffer, uint32_t n, uint32_t& written);
    FT_STATUS Purge(uint32_t mask);
    FT_STATUS SetUsbParameters(uint32_t inSize, uint32_t outSize);
    FT_STATUS SetBitMode(uint8_t mask, uint8_t mode);
    // The bridge's latency timer: on a slow line it sends what it holds
    // once this many milliseconds (the pacer's pause then, see PacePauseMs).
    FT_STATUS SetLatencyTimer(uint8_t ms);
    int LatencyTimer() const { return latencyMs_.load(std::memory_order_relaxed); }

    // The payload of one USB packet of the bridge (512 bytes, two of them
    // modem status).
    static constexpr uint64_t kPacketPayload = 510;
    // The pacer's pause after a round that put `bytes` on the way for
    // `spanNs` of the line's time: a line that fills a packet within the
    // latency timer goes out at the quick pace `quickMs`, a slower one once a
    // latency timer, as the bridge sends it.
    static int PacePauseMs(uint64_t bytes, uint64_t spanNs, int latencyMs, int quickMs);
    // The pause the last Pace asks for (PacePauseMs of its round).
    int PauseMs() const { return pauseMs_.load(std::memory_order_relaxed); }

    // The bridge's shortest latency timer: the latency until the host sets one.
    static constexpr int kShortestLatencyMs = 2;

    // Real-time pacing produces at most this much of the line's time under
    // the device's lock at once (a slice).
    static constexpr uint64_t kPaceSliceNs = 1000000;

    // Real-time pacing: produce what the wall clock has reached. False when
    // there is nothing to produce until the next command: a stopped analyzer
    // (or one that does not stream) sends nothing by itself. What a stall of
    // the pacing thread left due goes out slice by slice, with the lock let go
    // between slices and a waiting host read let in first: the analyzer's
    // stream never keeps the host from reading what is already there.
    bool Pace();
    // Called after each write of commands (outside the device's lock), so
    // that a pacer that waits for one looks again.
    void SetCommandHook(std::function<void()> hook) { commandHook_ = std::move(hook); }
    // Called by Pace between two slices, outside the device's lock (tests).
    void SetSliceHook(std::function<void()> hook) { sliceHook_ = std::move(hook); }

    // What tests look at.
    std::vector<std::string> Commands() const;
    bool FirmwareLoaded() const;
    uint64_t FirmwareBytesReceived() const;
    bool PlusFeature() const;
    bool Streaming() const;
    int RecordState() const; // 1 stopped, 2 paused, 3 recording
    uint8_t BitMode() const;
    uint64_t GapItems() const;
    uint64_t ItemsSent() const;
    // What the set-up commands made of the receiver: framing and bit rate,
    // and the transmission mode (the byte before "J"; 0 asynchronous, 5 SSI).
    LineFraming ReceiverFraming() const;
    int TransmissionMode() const;

private:
    enum class Rec { Stopped, Recording, Paused };

    struct Train {
        int input = 0;
        uint64_t seq = 0;
        uint64_t startNs = 0;
        LineFraming framing;
        const std::vector<WireUnit>* units = nullptr; // null: flood
        uint64_t index = 0;
        uint64_t count = 0; // flood: 0 forever
        uint64_t bits = 0; // bit times since start
        uint64_t idleNs = 0;
        uint64_t nextNs = 0; // time of the next action
        uint64_t stampNs = 0; // from a frame's start to a matched receiver's report
        bool done = false;
    };
    struct Point {
        uint64_t timeNs;
        uint64_t seq;
        const Step* step;
    };
    struct Frame {
        const std::vector<Step>* steps;
        size_t index;
        uint64_t remaining; // repeats left after this pass; 0 forever (Repeat count 0)
        bool forever;
        uint64_t cursorAtStart;
    };
    struct Receiver {
        std::vector<std::pair<double, uint8_t>> edges; // level changes of the wire
        double searchFrom = 0;
        bool waitHigh = false;
        double lastEnd = 0;
    };
    struct RxChar {
        double stampNs;
        int input;
        uint16_t value;
        int flags;
    };

    // Commands.
    FT_STATUS TakeCommands(const void* buffer, uint32_t n, uint32_t& written);
    void ReceiveByte(uint8_t b);
    void Command(const std::string& digits, char letter);
    void FlushPendingLog();
    void LogCommand(const std::string& text);
    void ApplyModeWord(unsigned word, bool enableStreaming);
    void StartRecording(uint32_t startValue);
    void StopRecording();
    void SendMeter(bool restart);

    // Host side: the device's lock, taken by a read of the host; the pacer
    // lets such a waiting read in between its slices.
    class HostLock {
    public:
        explicit HostLock(SimulatedAnalyzer& device);
        std::unique_lock<std::mutex>& Lock() { return lock_; }

    private:
        std::unique_lock<std::mutex> lock_;
    };
    void LetWaitingHostIn() const;

    // Stream.
    uint64_t NowNs() const;
    // One slice of the real-time stream up to `targetNs` (under the lock);
    // true while the stream has not reached it.
    bool GenerateSlice(uint64_t targetNs);
    uint64_t TickNs() const { return tickNs_; }
    void Generate();
    void StartOutsideIfDue();
    void AdvanceTo(uint64_t targetNs);
    bool ExecuteStep();
    void ScheduleTrain(int input, const std::vector<WireUnit>* units, uint64_t count, bool parallel);
    uint64_t TrainUnitNs(const Train& t) const;
    Train* NextTrain();
    void AddPoint(const Point& p);
    void FireTrain(Train& t);
    void FirePoint(const Step& step, uint64_t timeNs);
    void Character(int input, uint16_t value, int flags, uint64_t stampNs);
    void PushWire(int input, const LineFraming& f, const WireUnit& u, uint64_t startNs);
    void RunReceivers(double horizon);
    void RunReceiver(int input, double horizon, std::vector<RxChar>& out);
    bool Matched(int input) const;
    void PutItem(uint8_t code, uint8_t data, uint64_t timeNs);
    void PutRaw(const uint8_t* bytes, size_t n);
    void EmitCarries(uint64_t timeNs);
    bool Producing() const;
    size_t Buffered() const { return out_.size() - head_; }
    size_t Room() const { return Buffered() >= capacity_ ? 0 : capacity_ - Buffered(); }

    const DeviceSpec spec_;
    const bool realTime_;
    const size_t capacity_;
    std::FILE* commandLog_;
    std::function<void()> commandHook_;
    std::function<void()> sliceHook_;
    const AnalyzerModel* model_; // null for a device that is no analyzer
    bool analyzer_;
    bool plusModel_;

    mutable std::mutex mutex_;
    std::condition_variable dataArrived_; // a host waiting for bytes (WaitQueueStatus)
    std::atomic<int> hostsWaiting_{0};
    std::atomic<int> latencyMs_;
    std::atomic<int> pauseMs_;
    uint64_t bytesPut_ = 0; // every byte ever put towards the host
    bool open_ = false;
    uint8_t bitMode_ = 0;

    // Output towards the host.
    std::vector<uint8_t> out_;
    size_t head_ = 0;
    bool overflow_ = false;
    bool forcedOverrun_ = false;
    uint64_t lostWraps_ = 0;
    bool dropNextWord_ = false;
    bool unplugged_ = false;
    bool readError_ = false;
    uint64_t gapItems_ = 0;
    uint64_t itemsSent_ = 0;

    // Firmware.
    bool firmwareLoaded_;
    bool configuring_ = false;
    uint64_t configBytes_ = 0;
    uint32_t syncShift_ = 0;
    bool syncSeen_ = false;
    uint64_t firmwareBytes_ = 0;

    // Command parser.
    std::string digits_;
    std::string pendingLog_;
    bool pendingModeWord_ = false;
    unsigned lastModeWord_ = 0;
    std::vector<std::string> commands_;
    std::string logBatch_;

    // Analyzer set-up.
    bool plusFeature_ = true;
    bool streaming_ = false;
    bool dataA_ = false, dataB_ = false, meterA_ = false, meterB_ = false, logicMode_ = false;
    uint8_t eventMask_ = 0xFF;
    LineFraming rx_;
    // Matched(): the receiver it was answered for and the answers.
    mutable LineFraming matchedFor_;
    mutable bool matchedKnown_ = false;
    mutable bool matched_[2] = {false, false};
    int transmissionMode_ = 0;
    bool bitrateChanged_ = false;
    int link_;
    uint32_t registers_[2] = {0, 0};
    std::chrono::steady_clock::time_point streamSince_;
    bool outsideStartPending_ = false;

    // Recording.
    Rec rec_ = Rec::Stopped;
    uint64_t tickNs_ = 1000;
    std::chrono::steady_clock::time_point recordStart_;
    uint64_t generatedNs_ = 0; // everything up to here is in the output
    uint64_t periodsSent_ = 0; // carries emitted (counter wraps)
    uint64_t nextCarryNs_ = 0; // the time of the next wrap (0: not known yet)
    uint8_t levels_ = 0, valid_ = 0;

    // Script.
    std::vector<Frame> frames_;
    uint64_t cursorNs_ = 0;
    bool scriptDone_ = true;
    uint64_t seq_ = 0;
    uint64_t busyUntil_[2] = {0, 0};
    std::deque<Train> trains_[2]; // per input, in the order they go on the wire
    std::deque<Point> points_;
    Receiver receivers_[2];
    std::vector<RxChar> received_;
    uint64_t stepsWithoutTime_ = 0;
};

} // namespace qvx::device::sim
