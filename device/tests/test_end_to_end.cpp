// The whole road of a scripted stream: simulated analyzer -> FtdiPort -> reader
// thread -> fifo -> decoder, at both time scales.

#include "DeviceTestSupport.h"

#include "device/Analyzer.h"
#include "device/AnalyzerFinder.h"
#include "device/AnalyzerModels.h"
#include "device/WorkerThread.h"
#include "libqvxcommon/core/ProtocolParameters.h"

using namespace qvx::device;
using qvx::common::LogEvent;

namespace {

const char kScenario[] = R"(
device "QVX-RS232-PLUS" E2E00001 loaded
line A 1000000 8E1
line B 1000000 8E1
valid 10
lines 10
wait 100us
send A 41 42
send B parity:43
lines 00
send A framing:44 break
wait 200us
)";

struct Expected {
    uint8_t type;
    uint16_t data;
    // 1 is a framing error, 2 a parity error and 3 a break.
    int error;
    bool flag;
    uint8_t logic;
    uint64_t timeNs; // at 10 ns ticks
};

// At 1 Mbit/s 8E1 a frame is 11 us and a character is reported at the middle
// of its stop bit, 10.5 us after its start.
const Expected kEvents[] = {
    {2, 0, 0, false, 0x10, 0},         {0, 0x41, 0, true, 0x10, 110500}, {0, 0x42, 0, true, 0x10, 121500},
    {1, 0x43, 2, true, 0x10, 132500},  {2, 0, 0, false, 0x00, 133000},   {0, 0x44, 1, false, 0x00, 143500},
    {0, 0x00, 3, false, 0x00, 154500},
};

class EndToEnd : public ::testing::TestWithParam<bool> {};

TEST_P(EndToEnd, ScriptedStreamArrivesExactly)
{
    const bool highResolution = GetParam();
    test::ScopedScenario scenario(kScenario);
    AnalyzerFinder finder(nullptr, 0, 0, true);
    ASSERT_EQ(finder.Search(""), 1);
    FtdiPort port;
    // The port is opened in the course of this call, so it is checked straight after.
    std::unique_ptr<Analyzer> analyzer = finder.CreateAnalyzer(&port);
    ASSERT_TRUE(port.IsOpen());
    ASSERT_EQ(analyzer->ModelCode(), 2);
    // Must be true in both runs: the call reports whether the model has the feature, not its new
    // state.
    ASSERT_TRUE(analyzer->EnablePlusFeature(highResolution));

    zrb::Fifo fifo(1 << 16);
    WorkerConnected reader(&port, &fifo);
    reader.SetReadAhead(8192);
    ASSERT_TRUE(reader.Run());
    // The reader empties the port once as it starts; the set-up follows.
    while (!reader.IsReading())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // These settings must match the script's 1000000 8E1; parity 2 is even.
    qvx::common::UartParameters uart;
    uart.bitrate = 1000000;
    uart.dataBits = 8;
    uart.parity = 2;
    ASSERT_TRUE(analyzer->SendTransmission(uart));
    ASSERT_TRUE(analyzer->SendEventMask(0xFF));
    ASSERT_TRUE(analyzer->SendModeWord(false, false, false, true, true));
    ASSERT_TRUE(analyzer->SendStartTime(1600000000));
    // Recording begins here, so format, event mask, mode and start time have to be sent before.
    ASSERT_TRUE(analyzer->SendStart());

    RawEventDecoder decoder;
    // The scale must match the tick chosen through EnablePlusFeature, or times are off by a factor
    // of 100.
    decoder.SetTimeScale(highResolution ? 10 : 1000);
    uint64_t carry = 0;
    std::vector<LogEvent> events;
    std::vector<LogEvent> markers;
    bool stopSent = false, stopped = false;
    // A read can end inside a four-byte item. The bytes left over, at most three, wait here for
    // the next read so that decoding stays aligned.
    std::vector<uint8_t> pending;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!stopped && std::chrono::steady_clock::now() < deadline) {
        char buffer[4096];
        const int n = fifo.Read(buffer, sizeof buffer);
        if (n == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        pending.insert(pending.end(), buffer, buffer + n);
        size_t i = 0;
        for (; i + 4 <= pending.size(); i += 4) {
            LogEvent e;
            const int r = decoder.Decode(pending.data() + i, e, carry, false);
            ASSERT_GE(r, 0) << "at byte " << i;
            // Items that return 0 without a marker, such as carry words, are dropped here; their
            // effect is already in the decoder and the carry.
            if (r == 4)
                events.push_back(e);
            else if (e.Type() >= 251)
                markers.push_back(e);
            if (e.Type() == 253 && e.Data() == 1)
                stopped = true;
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(i));
        // Stop is sent once, after the last scripted event is in, so it cannot cut the stream
        // short. The loop then runs on until the stop marker comes back.
        if (!stopSent && events.size() == std::size(kEvents)) {
            ASSERT_TRUE(analyzer->SendStop());
            stopSent = true;
        }
    }
    // Placed before the check, so the reader is ended after a timeout as well.
    reader.Delete();
    ASSERT_TRUE(stopped);

    ASSERT_EQ(events.size(), std::size(kEvents));
    for (size_t k = 0; k < events.size(); ++k) {
        const Expected& x = kEvents[k];
        const LogEvent& e = events[k];
        SCOPED_TRACE(k);
        EXPECT_EQ(e.Type(), x.type);
        if (x.type != 2) {
            EXPECT_EQ(e.Data(), x.data);
            EXPECT_EQ(e.Error(), x.error);
            EXPECT_EQ(e.TopBit(), x.flag);
        }
        EXPECT_EQ(e.LogicState(), x.logic);
        EXPECT_EQ(e.ValidState(), 0x10);
        // Microsecond ticks drop the fraction: 110500 ns arrives as 110000.
        const uint64_t expected = highResolution ? x.timeNs : x.timeNs / 1000 * 1000;
        EXPECT_EQ(e.Timestamp(), expected);
    }

    // Link state, eight start-time nibbles, recording, stopped.
    ASSERT_EQ(markers.size(), 11u);
    EXPECT_EQ(markers[0].Type(), 254);
    EXPECT_EQ(markers[0].Data(), 0);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(markers[1 + i].Type(), 252);
        // The markers carry the tagged nibbles that CollectNibble takes, and the eighth completes
        // the time given to SendStartTime.
        EXPECT_EQ(analyzer->CollectNibble(static_cast<uint8_t>(markers[1 + i].Data())), i == 7);
    }
    EXPECT_EQ(analyzer->CollectedValue(), 1600000000u);
    EXPECT_EQ(markers[9].Type(), 253);
    EXPECT_EQ(markers[9].Data(), 3);
    EXPECT_EQ(markers[10].Type(), 253);
    EXPECT_EQ(markers[10].Data(), 1);
}

INSTANTIATE_TEST_SUITE_P(TimeScales, EndToEnd, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "TenNanoseconds" : "Microseconds"; });

// Long enough to wrap the 8192-tick counter many times: every time stays exact.
TEST(EndToEndCarry, TimesStayExactAcrossCounterWraps)
{
    test::ScopedScenario scenario(R"(
device "QVX-RS485-PLUS" WRAP0001 loaded
line A 100000 8N1
repeat 50
  send A 55
  wait 1ms
end
)");
    FtdiPort port;
    ASSERT_TRUE(port.Open("WRAP0001"));
    QvxRS485c analyzer(&port, port.Descriptor());
    analyzer.EnablePlusFeature(true);
    analyzer.SendTransmission(qvx::common::UartParameters{100000, 8, 0, false, false});
    analyzer.SendModeWord(false, false, false, true, false);
    analyzer.SendStart();
    RawEventDecoder decoder;
    decoder.SetTimeScale(10);
    uint64_t carry = 0;
    // Here the port is read directly, without reader thread or fifo, so the test covers the
    // decoder's arithmetic over a long stream.
    const auto bytes = test::ReadAvailable(port);
    // One carry runs through the whole batch. The last character, at 53.995 ms, is tick 5399500:
    // 659 full periods of 8192 and tick 972.
    const auto items = test::DecodeAll(decoder, bytes, carry);
    std::vector<uint64_t> times;
    for (const auto& d : items)
        if (d.result == 4 && d.event.Type() == 0)
            times.push_back(d.event.Timestamp());
    ASSERT_EQ(times.size(), 50u);
    // 8N1 at 100 kbit/s: 100 us a frame, reported 95 us after its start; 1.1 ms apart.
    for (size_t k = 0; k < times.size(); ++k)
        EXPECT_EQ(times[k], k * 1100000 + 95000) << k;
    // 55000 / 81.92 is about 671, so the bound leaves some room and still proves many wraps.
    EXPECT_GT(carry, 600u); // 55 ms at 81.92 us a period
}

} // namespace
