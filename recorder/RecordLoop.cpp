#include "recorder/RecordLoop.h"

#include "device/Analyzer.h"
#include "device/Fifo.h"
#include "device/FtdiPort.h"
#include "device/ItemCodes.h"
#include "device/ItemStream.h"
#include "device/RawEventDecoder.h"
#include "device/Timer.h"
#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/core/StopSignals.h"
#include "libqvxcommon/stream/RecordWriter.h"
#include "recorder/Args.h"
#include "recorder/BuildRecordHeader.h"
#include "recorder/GapTally.h"
#include "recorder/Reader.h"
#include "recorder/RemoteChannel.h"
#include "recorder/RemoteWatcher.h"
#include "recorder/SyncStart.h"

#include <wx/log.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace qvx::app {

namespace {

constexpr std::size_t kFifoSize = 10000000;
// While events stream, the remote commands are looked at once per so many items.
constexpr int kItemsPerRemoteCheck = 1024;

using common::IsStopRequested;
using common::LogEvent;
using device::RawEventDecoder;
using zrb::SleepMs;

void Message(const std::string& text)
{
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

enum class Failure { None, Output, Analyzer, Header };

// One recording, from the start of the analyzer to the end of its stop sequence.
class RecordSession {
public:
    explicit RecordSession(RecordSetup& setup);
    int Run();

private:
    // True once the analyzer's start time is complete; false after a stop
    // request or a failing analyzer.
    bool WaitForStartTime();
    void WriteHeader();
    void RecordEvents();
    // One decoded item of the recording: written, or a change of the record state.
    void Take(LogEvent& event, int result);
    // A remote start or stop goes to the analyzer (a quit is a stop request).
    void ObeyRemote();
    // The first half of the stop sequence: stop commands, and the reader
    // drains what the analyzer sent up to its stop into the fifo.
    void BeginStop();
    // The rest of it, then the exit code with its message.
    int Finish();

    RecordSetup& s_;
    zrb::Fifo fifo_;
    Reader reader_;
    device::ItemStream items_;
    GapTally gaps_;
    Failure failure_ = Failure::None;
    std::uint64_t carry_ = 0;
    std::uint32_t counter_ = 0;
    int recordState_;
    bool nineBit_;
    bool stopping_ = false;
};

RecordSession::RecordSession(RecordSetup& setup)
    : s_(setup), fifo_(kFifoSize), reader_(&setup.port, &fifo_, setup.args.GetNice()), items_(fifo_, setup.decoder),
      recordState_(device::RecordStopped), nineBit_(setup.args.IsNineBit())
{
    if (setup.args.IsDebug()) {
        items_.SetResyncReport([](const device::ItemStream::Resync& resync) {
            if (resync.first) {
                std::fputs("Missing/invalid data! Try to resync\n", stderr);
            }
        });
    }
}

int RecordSession::Run()
{
    SleepMs(100);
    reader_.Run();
    StartBySyncMode(s_.analyzer, s_.args, s_.remote);
    // Still paused (a master's remote start clears it): nothing is written
    // before the analyzer reports that it records.
    recordState_ = s_.args.IsPaused() ? device::RecordStopped : device::RecordRecording;
    const bool started = WaitForStartTime();
    // A stop during the wait still gets its header, and no event.
    if (failure_ == Failure::None) {
        WriteHeader();
    }
    carry_ = 0;
    s_.decoder.Reset();
    if (started && failure_ == Failure::None) {
        RecordEvents();
    } else {
        reader_.Abandon();
    }
    return Finish();
}

bool RecordSession::WaitForStartTime()
{
    // The start time comes as tagged nibbles before any event; everything
    // else before it is dropped.
    LogEvent event;
    int result = 0;
    while (!IsStopRequested()) {
        if (reader_.HasFailed()) {
            failure_ = Failure::Analyzer;
            return false;
        }
        if (!items_.Next(event, carry_, false, result)) {
            SleepMs(s_.args.GetNice());
            continue;
        }
        if (result == RawEventDecoder::kConsumed && event.Type() == common::EventMarkerStartTime &&
            s_.analyzer.CollectNibble(static_cast<std::uint8_t>(event.Data()))) {
            return true;
        }
    }
    return false;
}

void RecordSession::WriteHeader()
{
    const std::string header = BuildRecordHeader(s_.analyzer.ModelCode(), s_.serialNumber, s_.analyzer.Description(),
                                                 s_.args, s_.analyzer.CollectedValue());
    if (header.empty()) {
        failure_ = Failure::Header;
        return;
    }
    s_.output.PutBytes(header.data(), header.size());
    if (!s_.output.Flush()) {
        failure_ = Failure::Output;
    }
}

void RecordSession::RecordEvents()
{
    const bool buffered = s_.args.IsOutputBuffering();
    int sinceRemoteCheck = 0;
    LogEvent event;
    int result = 0;
    for (;;) {
        if (!stopping_ && (IsStopRequested() || reader_.HasFailed())) {
            if (reader_.HasFailed()) {
                failure_ = Failure::Analyzer;
            }
            BeginStop();
        }
        // An output that failed takes nothing more; a failed analyzer still
        // leaves what it sent before, which goes on to be written.
        if (failure_ == Failure::Output) {
            reader_.Abandon();
            return;
        }
        if (items_.Next(event, carry_, nineBit_, result)) {
            Take(event, result);
            if (++sinceRemoteCheck < kItemsPerRemoteCheck) {
                continue;
            }
        } else {
            if (stopping_) {
                const bool finished = reader_.IsFinished(); // before the emptiness test
                if (finished && items_.IsEmpty()) {
                    return;
                }
            }
            // No further input waiting: hand what we have to the reader.
            if (!buffered && s_.output.Buffered() != 0 && !s_.output.Flush()) {
                failure_ = Failure::Output;
                continue;
            }
        }
        sinceRemoteCheck = 0;
        ObeyRemote();
        if (items_.IsEmpty()) {
            SleepMs(s_.args.GetNice());
        }
    }
}

void RecordSession::Take(LogEvent& event, int result)
{
    const std::uint8_t type = event.Type();
    // Counter carries, error flags and meter values are no events of the stream.
    if (type == device::kItemControl || type == common::EventMeter) {
        return;
    }
    if (result == RawEventDecoder::kEvent) {
        if (recordState_ != device::RecordRecording) {
            return;
        }
        event.SetNumber(counter_++);
        s_.output.WriteEvent(event);
        if (s_.output.Broken()) {
            failure_ = Failure::Output;
        }
        if (gaps_.Take(event)) {
            wxLogVerbose("%s", GapTally::GapText(gaps_.Last()));
        }
    } else if (type == common::EventMarkerRecordState) {
        recordState_ = event.Data();
    }
}

void RecordSession::ObeyRemote()
{
    if (stopping_) {
        return;
    }
    switch (s_.remote.TakeCommand()) {
        case RemoteStart: s_.analyzer.SendStart(); break;
        case RemoteStop: s_.analyzer.SendStop(); break;
        default: break;
    }
}

void RecordSession::BeginStop()
{
    stopping_ = true;
    s_.analyzer.SendStop();
    s_.analyzer.SendShutdownMode();
    reader_.RequestStop();
}

int RecordSession::Finish()
{
    if (!stopping_) {
        BeginStop();
    }
    reader_.Join();
    SleepMs(1000);
    const common::StreamResult written = s_.output.Finish();
    if (!written.IsOk()) {
        failure_ = Failure::Output;
    }
    s_.analyzer.SendStop();

    if (const std::string lost = gaps_.SummaryText(); !lost.empty()) {
        Message(lost + "\n");
    }
    switch (failure_) {
        case Failure::None: return 0;
        case Failure::Output:
            Message("Cannot write the record stream: " + common::StreamReasonText(written) + "\n");
            return -1;
        case Failure::Analyzer: Message("Reading from the analyzer fails: is it still connected?\n"); return -1;
        case Failure::Header: Message("Cannot build the record header\n"); return -1;
    }
    return -1;
}

} // namespace

int RecordLoop(RecordSetup& setup)
{
    RecordSession session(setup);
    return session.Run();
}

int DiscardLoop(device::Analyzer& analyzer, device::FtdiPort& port)
{
    analyzer.SendStart();
    std::vector<char> buffer(0xF800);
    int smallest = 65535;
    int largest = 0;
    while (!IsStopRequested()) {
        const int got = port.Read(buffer.data(), static_cast<int>(buffer.size()));
        if (got < 0) {
            Message("!ERROR Read -1\n");
        }
        smallest = std::min(smallest, got);
        largest = std::max(largest, got);
        if (got <= 0) {
            SleepMs(1);
        }
    }
    std::fprintf(stderr, "MIN rd: %d\nMAX rd: %d\n", smallest, largest);
    return 0;
}

} // namespace qvx::app
