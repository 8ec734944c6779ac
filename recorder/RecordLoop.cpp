#include "recorder/RecordLoop.h"

#include "device/Analyzer.h"
#include "device/Fifo.h"
#include "device/FtdiPort.h"
#include "device/RawEventDecoder.h"
#include "device/Timer.h"
#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/core/StopSignals.h"
#include "libqvxcommon/stream/RecordWriter.h"
#include "recorder/Args.h"
#include "recorder/BuildRecordHeader.h"
#include "recorder/ItemStream.h"
#include "recorder/Reader.h"
#include "recorder/RemoteChannel.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace qvx::app {

namespace {

constexpr std::size_t kFifoSize = 10000000;
constexpr int kRemotePollMs = 50;
// While events stream, the remote channel is looked at once per so many items.
constexpr int kItemsPerRemotePoll = 1024;

using common::IsStopRequested;
using common::LogEvent;
using common::RequestStop;
using zrb::SleepMs;

void Message(const char* text)
{
    std::fputs(text, stderr);
    std::fflush(stderr);
}

std::uint32_t NowSeconds()
{
    return static_cast<std::uint32_t>(std::time(nullptr));
}

// A master without --paused: one character (or the end) of standard input
// starts the recording; a stop request ends the wait as well.
void WaitForEnter()
{
    while (!IsStopRequested()) {
        pollfd in{0, POLLIN, 0};
        const int ready = ::poll(&in, 1, kRemotePollMs);
        if (ready < 0) {
            continue; // a signal: look at the flag again
        }
        if (ready > 0) {
            char c = 0;
            (void)::read(0, &c, 1);
            return;
        }
    }
}

// A master with --paused waits for a remote start; a remote stop ends the run.
void WaitForRemoteStart(RemoteChannel& remote)
{
    Message("Waiting for remote start command...");
    while (!IsStopRequested()) {
        const int command = remote.Poll();
        if (command == RemoteStart) {
            Message("Start\n");
            return;
        }
        if (command == RemoteStop) {
            RequestStop();
            return;
        }
        SleepMs(kRemotePollMs);
    }
}

void StartBySyncMode(RecordSetup& s)
{
    switch (s.args.GetSyncMode()) {
        case SyncAutonomous:
            s.analyzer.SendStartTime(NowSeconds());
            s.analyzer.SendStart();
            break;
        case SyncMaster:
            s.analyzer.SendMasterMode(true);
            if (s.args.IsPaused()) {
                WaitForRemoteStart(s.remote);
                s.args.SetPaused(false);
            } else {
                Message("Start the remaining slave devices, then press ENTER to begin the recording");
                WaitForEnter();
            }
            s.analyzer.SendStartTime(NowSeconds());
            s.analyzer.SendStart();
            break;
        default: break; // a slave starts with its master
    }
}

enum class Failure { None, Output, Analyzer, Header };

} // namespace

int RecordLoop(RecordSetup& s)
{
    zrb::Fifo fifo(kFifoSize);
    const int nice = s.args.GetNice();
    Reader reader(&s.port, &fifo, nice);
    SleepMs(100);
    reader.Run();

    StartBySyncMode(s);

    ItemStream items(fifo, s.decoder, s.args.IsDebug());
    LogEvent event;
    std::uint64_t carry = 0;
    int result = 0;
    Failure failure = Failure::None;

    // The analyzer's start time comes as tagged nibbles before any event.
    bool haveStartTime = false;
    while (!IsStopRequested() && !haveStartTime) {
        if (reader.HasFailed()) {
            failure = Failure::Analyzer;
            break;
        }
        if (!items.Next(event, carry, false, result)) {
            SleepMs(nice);
            continue;
        }
        if (result == device::RawEventDecoder::kConsumed && event.Type() == common::EventMarkerStartTime) {
            haveStartTime = s.analyzer.CollectNibble(static_cast<std::uint8_t>(event.Data()));
        }
    }

    if (failure == Failure::None) {
        const std::string header = BuildRecordHeader(s.analyzer.ModelCode(), s.serialNumber, s.analyzer.Description(),
                                                     s.args, s.analyzer.CollectedValue());
        if (header.empty()) {
            failure = Failure::Header;
        } else {
            s.output.PutBytes(header.data(), header.size());
            if (!s.output.Flush()) {
                failure = Failure::Output;
            }
        }
    }

    const bool nineBit = s.args.IsNineBit();
    const bool buffered = s.args.IsOutputBuffering();
    int recordState = s.args.IsPaused() ? 1 : 3;
    std::uint32_t counter = 0;
    bool quit = false;
    bool stopping = false;
    int sincePoll = 0;
    carry = 0;
    s.decoder.Reset();

    // A stop during the wait for the start time writes no events.
    const bool recording = haveStartTime && failure == Failure::None;
    if (!recording) {
        reader.Abandon();
    }

    while (recording) {
        if (!stopping && (IsStopRequested() || quit || failure != Failure::None || reader.HasFailed())) {
            stopping = true;
            if (reader.HasFailed()) {
                failure = Failure::Analyzer;
            }
            s.analyzer.SendStop();
            s.analyzer.SendShutdownMode();
            // What the analyzer sent up to its stop is drained into the fifo
            // and still written.
            reader.RequestStop();
        }
        // A failure, also one during the drain, ends the loop at once: a
        // failed output would else be retried without a pause until the
        // reader has drained the port.
        if (failure != Failure::None) {
            reader.Abandon();
            break;
        }
        if (!items.Next(event, carry, nineBit, result)) {
            if (stopping) {
                const bool finished = reader.IsFinished(); // before the emptiness test
                if (finished && items.IsEmpty()) {
                    break;
                }
            }
            // No further input waiting: hand what we have to the reader.
            if (!buffered && s.output.Buffered() != 0 && !s.output.Flush()) {
                failure = Failure::Output;
                continue;
            }
            sincePoll = kItemsPerRemotePoll;
        } else {
            const std::uint8_t type = event.Type();
            if (type != common::EventMeter && type != 4) {
                if (result == device::RawEventDecoder::kEvent) {
                    if (recordState == 3) {
                        event.SetNumber(counter++);
                        s.output.WriteEvent(event);
                        if (s.output.Broken()) {
                            failure = Failure::Output;
                            continue;
                        }
                    }
                } else if (type == common::EventMarkerRecordState) {
                    recordState = event.Data();
                }
            }
            if (++sincePoll < kItemsPerRemotePoll) {
                continue;
            }
        }
        sincePoll = 0;
        if (!stopping) {
            switch (s.remote.Poll()) {
                case RemoteQuit: quit = true; break;
                case RemoteStart: s.analyzer.SendStart(); break;
                case RemoteStop: s.analyzer.SendStop(); break;
                default: break;
            }
        }
        if (items.IsEmpty()) {
            SleepMs(nice);
        }
    }

    if (!stopping) {
        s.analyzer.SendStop();
        s.analyzer.SendShutdownMode();
        reader.RequestStop();
    }
    reader.Join();
    SleepMs(1000);
    const common::StreamResult written = s.output.Finish();
    if (!written.IsOk()) {
        failure = Failure::Output;
    }
    s.analyzer.SendStop();

    switch (failure) {
        case Failure::None: return 0;
        case Failure::Output:
            std::fprintf(stderr, "Cannot write the record stream: %s\n", common::StreamReasonText(written).c_str());
            return -1;
        case Failure::Analyzer: Message("Reading from the analyzer fails: is it still connected?\n"); return -1;
        case Failure::Header: Message("Cannot build the record header\n"); return -1;
    }
    return -1;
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
