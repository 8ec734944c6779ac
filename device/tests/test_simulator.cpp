/*
 * Runs the simulated analyzer from scenario texts and checks what a host sees: parse errors,
 * decoded characters with exact times, gaps after overruns, the command log and the rhythm of the
 * pacing thread. A typical test installs a ScopedScenario, opens a Session on its serial number,
 * starts the receiver and turns the bytes it reads into events. With "clock realtime" the device
 * follows real time, so those tests use deadlines and tolerances; the other scripts play as the
 * host reads. Decoder and carry keep state between reads, so a stream has to be decoded in order.
 */
#include "DeviceTestSupport.h"

#include "device/AnalyzerFinder.h"
#include "device/AnalyzerModels.h"
#include "libqvxcommon/core/ProtocolParameters.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdlib>

using namespace qvx::device;
using qvx::common::LogEvent;
using qvx::device::test::WaitUntil;

namespace {

// One opened simulated analyzer with its model object and a decoder.
struct Session {
    // Declared ahead of the analyzer, which is created with a pointer to it. Members are destroyed
    // in reverse order, so the analyzer goes first and does not outlive its port.
    FtdiPort port;
    std::unique_ptr<Analyzer> analyzer;
    RawEventDecoder decoder;
    // Handed to DecodeAll together with the decoder on each Drain. Both last as long as the
    // session, so a recording can be read in several pieces and its times go on from one piece to
    // the next.
    uint64_t carry = 0;

    // Searches by serial number, so the scenario with that device has to be installed before. A
    // failed open is reported with EXPECT, since the fatal ASSERT macros cannot be used in a
    // constructor.
    explicit Session(const std::string& serial)
    {
        AnalyzerFinder finder(nullptr, 0, 0, true);
        finder.Search(serial);
        analyzer = finder.CreateAnalyzer(&port);
        EXPECT_TRUE(port.IsOpen()) << serial;
    }
    // Sets up the receiver and starts a recording. The time scale is nanoseconds per tick, 10 with
    // the plus feature and 1000 without; a scale that does not match the device puts decoded times
    // off by a factor of 100. The feature is chosen before the mode word goes out, as bit 0x4000
    // of that word decides it on the device. The start comes last, so the first events already
    // follow these settings.
    void Start(uint32_t rate, int dataBits, int parity, bool plus = false)
    {
        analyzer->EnablePlusFeature(plus);
        decoder.SetTimeScale(plus ? 10 : 1000);
        analyzer->SendTransmission(
            qvx::common::UartParameters{static_cast<int32_t>(rate), dataBits, parity, false, false});
        analyzer->SendModeWord(false, true, true, true, true);
        analyzer->SendStart();
    }
    std::vector<test::Decoded> Drain(bool nineBit = false)
    {
        return test::DecodeAll(decoder, test::ReadAvailable(port), carry, nineBit);
    }
};

// Keeps the events of type 0 and 1, the characters of inputs A and B, in stream order. Line
// states, gaps, meter items and negative results are dropped, so a test that needs those has to go
// through the decoded items itself.
std::vector<LogEvent> Characters(const std::vector<test::Decoded>& items)
{
    std::vector<LogEvent> out;
    for (const auto& d : items)
        if (d.result == 4 && d.event.Type() <= 1)
            out.push_back(d.event);
    return out;
}

TEST(Scenario, ParseErrorsNameTheirLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"bogus 1", "line 1: unknown directive"},
        {"\nsend A 1G", "line 2: bad byte"},
        {"send C 41", "line 1: send needs A or B"},
        {"repeat 3\nsend A 41", "no 'end'"},
        {"end", "line 1: 'end' without 'repeat'"},
        {"line A 9600 8X1", "line 1: bad line rate or framing"},
        {"wait 3 parsecs", "line 1: bad time"},
        {"send A \"open", "line 1: unterminated text"},
        {"device QVX-RS232", "line 1: 'device' needs 2"},
        {"device \"QVX-RS232\" S1 warp", "unknown device option"},
        {"fault lightning", "unknown fault"},
        {"buffer 10", "buffer needs"},
        {"fault overrun 2h", "line 1: fault overrun needs a duration of at most 1h"},
        {"ssi-scan 0123456789ABCDEF0", "line 1: ssi-scan needs up to 16 hexadecimal digits"},
        {"ssi-scan 12x4", "line 1: ssi-scan needs"},
    };
    for (auto [text, message] : cases) {
        sim::Scenario scenario;
        std::string error;
        EXPECT_FALSE(sim::ParseScenario(text, scenario, error)) << text;
        EXPECT_NE(error.find(message), std::string::npos) << text << " -> " << error;
    }
    sim::Scenario ok;
    std::string error;
    // Seven units come out of this line: the quoted text gives three (a, space, b), and 41,
    // parity:42, idle:1ms and break give one each. The & is no unit but sets the parallel flag.
    // The comment line ends in CR LF, which must not disturb the parser.
    ASSERT_TRUE(sim::ParseScenario("# only a comment\r\nsend A \"a b\" 41 parity:42 idle:1ms break &\n", ok, error))
        << error;
    ASSERT_EQ(ok.devices.size(), 1u); // a default analyzer
    ASSERT_EQ(ok.devices[0].script.size(), 1u);
    EXPECT_EQ(ok.devices[0].script[0].units.size(), 7u);
    EXPECT_TRUE(ok.devices[0].script[0].parallel);
    for (const char* builtin : {"demo", "stress"})
        EXPECT_TRUE(sim::ParseScenario(sim::BuiltinScenarioText(builtin), ok, error)) << builtin << error;
}

TEST(SimulatedAnalyzer, AReceiverWithOtherFramingReportsErrors)
{
    struct Case {
        const char* line;
        const char* byte;
        uint32_t rate;
        int dataBits, parity;
        int error; // of the first character
        uint16_t data; // of the first character; 0xFFFF: not the sent byte
    };
    // 0x41 has two ones, so even parity expects a 0, but the receiver finds the stop bit, a 1:
    // error 2. 0x43 has three ones, so its parity bit is 1 and lands in bit 7: 0x43 + 0x80 = 0xC3.
    // At twice the rate each line bit is seen twice: after the start bit the receiver takes 0 1 1
    // 0 0 0 0 0, lowest bit first, as 0x06, and finds a 0 in place of its stop bit: error 1.
    const Case cases[] = {
        {"line A 9600 8N1", "41", 9600, 8, 0, 0, 0x41}, // matching: clean
        {"line A 9600 8N1", "41", 9600, 8, 2, 2, 0x41}, // the stop bit read as even parity
        {"line A 9600 7E1", "43", 9600, 8, 0, 0, 0xC3}, // the parity bit read as data bit 7
        {"line A 9600 8N1", "41", 19200, 8, 0, 1, 0xFFFF}, // twice the rate: framing error, wrong data
        {"line A 9600 9N1", "41", 9600, 9, 0, 0, 0x41}, // nine bits, ninth bit clear
    };
    for (const Case& c : cases) {
        test::ScopedScenario scenario(std::string("device \"QVX-RS232\" RX000001 loaded\n") + c.line +
                                      "\nwait 1ms\nsend A " + c.byte + "\nwait 5ms\n");
        Session s("RX000001");
        s.Start(c.rate, c.dataBits, c.parity);
        const auto chars = Characters(s.Drain(c.dataBits == 9));
        ASSERT_FALSE(chars.empty()) << c.line << " rx " << c.rate;
        EXPECT_EQ(chars[0].Error(), c.error) << c.line << " rx " << c.rate;
        if (c.data != 0xFFFF) {
            EXPECT_EQ(chars[0].Data(), c.data) << c.line;
        } else {
            EXPECT_NE(chars[0].Data(), 0x41) << c.line;
        }
    }
}

TEST(SimulatedAnalyzer, NineBitCharactersCarryTheirNinthBitInTheParityFlag)
{
    test::ScopedScenario scenario("device \"QVX-RS232\" NINE0001 loaded\nline B 9600 9N1\nsend B 1A5 05\n");
    Session s("NINE0001");
    s.Start(9600, 9, 0);
    // True asks for nine-bit data: 0x1A5 is 0xA5 with the ninth bit, 0x100, set. That bit travels
    // in the parity flag, so the error must still read 0 although the flag is set.
    const auto chars = Characters(s.Drain(true));
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(chars[0].Data(), 0x1A5);
    EXPECT_EQ(chars[0].Error(), 0);
    EXPECT_EQ(chars[1].Data(), 0x05);
}

TEST(SimulatedAnalyzer, MeterItemsEncodeTheLineRate)
{
    struct Case {
        const char* description;
        uint32_t lineRate;
        int expected;
    };
    const Case cases[] = {
        {"QVX-RS232", 19200, 19200}, {"QVX-RS485", 1000000, 1000000}, {"QVX-RS232-PLUS", 115200, 115200}};
    for (const Case& c : cases) {
        test::ScopedScenario scenario(std::string("device \"") + c.description + "\" MTR00001 loaded\nline A " +
                                      std::to_string(c.lineRate) + " 8E1\n");
        Session s("MTR00001");
        s.analyzer->SendModeWord(false, true, false, true, false);
        s.analyzer->SendBitrate(c.lineRate);
        s.analyzer->SendMeterRestart(true, false);
        int rate = 0;
        int status = -1;
        // Items of type 8 go to DecodeMeterValue one at a time until it returns something other
        // than 0; later ones are ignored. Rate and status start with values that no row expects,
        // so an item that does not come fails the checks.
        for (const auto& d : s.Drain()) {
            if (d.event.Type() == 8 && rate == 0)
                rate = s.analyzer->DecodeMeterValue(static_cast<uint8_t>(d.event.Data()));
            if (d.event.Type() == 5)
                status = d.event.Data();
        }
        EXPECT_EQ(rate, c.expected) << c.description;
        EXPECT_EQ(status, 0x07) << c.description; // framing status word of 8E1
    }
}

TEST(SimulatedAnalyzer, PlusFeatureFollowsTheModeWords)
{
    test::ScopedScenario scenario("device \"QVX-RS485-PLUS\" PLUS0001 loaded\n");
    FtdiPort port;
    ASSERT_TRUE(port.Open("PLUS0001"));
    auto& device = scenario.Device();
    EXPECT_TRUE(device.PlusFeature()); // on from power-up
    // The steps build on each other, so their order matters. 28BFH is sent once while the feature
    // is on and once while it is off, and must leave it as it was both times. The values 0x28BF
    // and 0x68BF differ just in bit 0x4000, the one that switches the feature.
    const std::pair<const char*, bool> steps[] = {
        {"28BFH", true}, // the server's start-up: digits only, plus unchanged
        {"28bfhlm", false}, // a mode word without 0x4000 switches it off
        {"28BFH", false},   {"68bfhlm", true}, {"2000h", true}, // shutdown: streaming off, plus unchanged
    };
    for (auto [command, plus] : steps) {
        port.WriteString(command);
        EXPECT_EQ(device.PlusFeature(), plus) << command;
    }
    EXPECT_FALSE(device.Streaming());
}

TEST(SimulatedAnalyzer, QuietUntilStreamingAndMalformedTextIsSkipped)
{
    test::ScopedScenario scenario("device \"QVX-RS232\" QUIET001 loaded\nline A 9600 8N1\nsend A 41\n");
    FtdiPort port;
    ASSERT_TRUE(port.Open("QUIET001"));
    port.WriteString("5w");
    EXPECT_TRUE(test::ReadAvailable(port).empty()); // no stream before a mode word
    port.WriteString("6w");
    // Unknown letters, a control character and a number of 18 digits stand in front of two valid
    // commands. The parser has to find its way back after each of them, which the final 5w shows:
    // it is logged last and leaves state 3, a running recording.
    const std::string garbage = std::string("zz\x01", 3) + "123456789012345678w" + "28b3hlm" + "5w";
    port.WriteString(garbage);
    const auto commands = scenario.Device().Commands();
    EXPECT_EQ(commands.back(), "5w");
    EXPECT_NE(std::find(commands.begin(), commands.end(), "!z"), commands.end());
    EXPECT_NE(std::find(commands.begin(), commands.end(), "28b3hlm"), commands.end());
    EXPECT_EQ(scenario.Device().RecordState(), 3);
    // The switch editor's switch commands and send texts are known: logged as sent.
    port.WriteString("0432S150U100U110U41U158U");
    const auto editor = scenario.Device().Commands();
    for (const char* sent : {"0432S", "150U", "41U", "158U"})
        EXPECT_NE(std::find(editor.begin(), editor.end(), sent), editor.end()) << sent;
    // Another FTDI device takes no notice of commands.
    test::ScopedScenario other("device \"FT232R USB UART\" FT000001\n");
    FtdiPort uart;
    ASSERT_TRUE(uart.Open("FT000001"));
    uart.WriteString("05R");
    EXPECT_TRUE(test::ReadAvailable(uart).empty());
    EXPECT_TRUE(other.Device().Commands().empty());
}

TEST(SimulatedAnalyzer, PlaysTheMasterOfASlave)
{
    test::ScopedScenario scenario(R"(
device "QVX-RS232-PLUS" SLAVE001 loaded link 2
outside-start 0ms 1600000000
line A 1000000 8N1
wait 10us
send A 33
wait 10us
outside-stop
send A 34
)");
    Session s("SLAVE001");
    int version = 0, link = 0;
    ASSERT_TRUE(s.analyzer->QueryStatus(version, link));
    EXPECT_EQ(link, 2);
    s.analyzer->EnablePlusFeature(true);
    s.decoder.SetTimeScale(10);
    s.analyzer->SendTransmission(qvx::common::UartParameters{1000000, 8, 0, false, false});
    s.analyzer->SendModeWord(false, false, false, true, true); // no "5w": the master starts us
    bool complete = false;
    std::vector<int> states;
    std::vector<LogEvent> chars;
    for (const auto& d : s.Drain()) {
        // The master's start value, 1600000000 or 0x5F5E1000, arrives nibble by nibble in items of
        // type 252. CollectNibble tells whether the value is complete, so the flag ends up with
        // its answer to the last nibble.
        if (d.event.Type() == 252)
            complete = s.analyzer->CollectNibble(static_cast<uint8_t>(d.event.Data()));
        if (d.event.Type() == 253)
            states.push_back(d.event.Data());
        if (d.result == 4 && d.event.Type() == 0)
            chars.push_back(d.event);
    }
    EXPECT_TRUE(complete);
    EXPECT_EQ(s.analyzer->CollectedValue(), 1600000000u);
    EXPECT_EQ(states, (std::vector<int>{3, 1}));
    ASSERT_EQ(chars.size(), 1u); // the second character came after the master's stop
    EXPECT_EQ(chars[0].Data(), 0x33);
    // Time 0 is the master's start. The wait adds 10000 ns, and a character is stamped in the
    // middle of its stop bit, 9.5 bits of 1000 ns after its start bit began, which makes 19500 ns.
    // The 9500 in later tests is the same offset.
    EXPECT_EQ(chars[0].Timestamp(), 10000u + 9500u);
}

TEST(SimulatedAnalyzer, InjectedLostWordAndOverrunGap)
{
    test::ScopedScenario scenario(R"(
device "QVX-RS232-PLUS" FAULT001 loaded
line A 1000000 8N1
send A 01
fault lost-word
send A 02 03 04
fault overrun 1ms
send A 05
wait 1ms
send A 06
)");
    Session s("FAULT001");
    s.Start(1000000, 8, 0, true);
    const auto items = s.Drain();
    int negatives = 0;
    std::vector<LogEvent> gaps;
    std::vector<LogEvent> chars;
    for (const auto& d : items) {
        negatives += d.result < 0;
        if (d.result == 4 && d.event.Type() == 6)
            gaps.push_back(d.event);
        if (d.result == 4 && d.event.Type() == 0)
            chars.push_back(d.event);
    }
    EXPECT_GT(negatives, 0); // the lost word puts the decoder out of step once
    ASSERT_EQ(gaps.size(), 2u);
    EXPECT_EQ(gaps[0].Data(), 0); // beginning of the overrun
    EXPECT_GT(gaps[1].Data(), 10); // its end: the periods that passed
    ASSERT_GE(chars.size(), 3u);
    EXPECT_EQ(chars.front().Data(), 0x01);
    EXPECT_EQ(chars.back().Data(), 0x06); // 05 fell into the overrun
    // Times after the gap stay exact: 06 starts at 4 frames + 1 ms + 1 frame.
    EXPECT_EQ(chars.back().Timestamp(), 50000u + 1000000u + 9500u);
}

TEST(SimulatedAnalyzer, ALongWaitIsPlayedAsTheHostReadsIt)
{
    // 100 s of silence at 10 ns ticks are 1.2 million counter carries (4.9 MB);
    // they come as the host reads, not all at once.
    test::ScopedScenario scenario(R"(
device "QVX-RS232-PLUS" LONG0001 loaded
line A 1000000 8N1
send A 41
wait 100s
send A 42
)");
    Session s("LONG0001");
    s.Start(1000000, 8, 0, true);
    std::vector<uint8_t> first(8u << 20);
    const int n = s.port.Read(first.data(), static_cast<int>(first.size()));
    ASSERT_GT(n, 0);
    EXPECT_LE(n, 1 << 20);
    first.resize(static_cast<size_t>(n));
    std::vector<LogEvent> chars = Characters(test::DecodeAll(s.decoder, first, s.carry));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The rest goes through the same decoder and carry as the first piece, since a fresh pair
    // would lose the time reached so far. The deadline keeps a device that stops producing from
    // hanging the test.
    while (chars.size() < 2 && std::chrono::steady_clock::now() < end) {
        for (const LogEvent& e : Characters(test::DecodeAll(s.decoder, test::ReadAvailable(s.port), s.carry)))
            chars.push_back(e);
    }
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(chars[1].Data(), 0x42);
    EXPECT_EQ(chars[1].Timestamp(), 10000u + 100000000000u + 9500u); // exact after the wait
}

TEST(SimulatedAnalyzer, SendsThatQueueUpOnBothInputsKeepTheirOrder)
{
    // Sends given faster than the line carries them wait for each other,
    // each input in its own order; the two inputs interleave by time.
    test::ScopedScenario scenario(R"(
device "QVX-RS232-PLUS" QUEUE001 loaded
line A 1000000 8N1
line B 1000000 8N1
repeat 30
  send A 41 42 &
  send B 61 &
  wait 1us
end
wait 1ms
)");
    // A round lasts 1 us but gives A 20 us and B 10 us of line time. After 30 us the script has
    // handed over 600 us of characters for A, nearly all of them still waiting.
    Session s("QUEUE001");
    s.Start(1000000, 8, 0, true);
    const auto chars = Characters(s.Drain());
    std::vector<uint16_t> a, b;
    uint64_t last = 0;
    for (const LogEvent& e : chars) {
        (e.Type() == qvx::common::EventDataA ? a : b).push_back(e.Data());
        EXPECT_GE(e.Timestamp(), last);
        last = e.Timestamp();
    }
    ASSERT_EQ(a.size(), 60u);
    ASSERT_EQ(b.size(), 30u);
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i], i % 2 ? 0x42 : 0x41) << i;
    for (uint16_t v : b)
        EXPECT_EQ(v, 0x61);
    // Back to back: the last A ends 60 frames after the first began.
    EXPECT_EQ(chars.back().Type(), qvx::common::EventDataA);
    EXPECT_EQ(chars.back().Timestamp(), 59 * 10000u + 9500u);
}

TEST(SimulatedAnalyzer, AStepDuringAnOverrunIsLostNotDelayed)
{
    // The line change at 100 us falls into the overrun (lost, as on the
    // analyzer); it must not come back after the overrun's end.
    test::ScopedScenario scenario(R"(
device "QVX-RS232-PLUS" OVRN0001 loaded
lines 01
fault overrun 1ms
wait 100us
lines 02
wait 2ms
lines 03
)");
    Session s("OVRN0001");
    s.Start(1000000, 8, 0, true);
    std::vector<uint8_t> levels;
    uint64_t last = 0;
    for (const auto& d : s.Drain()) {
        if (d.result != RawEventDecoder::kEvent || d.event.Type() != qvx::common::EventLineState)
            continue;
        levels.push_back(d.event.LogicState());
        EXPECT_GE(d.event.Timestamp(), last) << "time runs backwards";
        last = d.event.Timestamp();
    }
    EXPECT_EQ(levels, (std::vector<uint8_t>{0x01, 0x03}));
}

TEST(SimulatedAnalyzer, AHostThatReadsTooSlowlyGetsAGap)
{
    // The line carries 100,000 characters a second of 4 bytes each, which fill the 4096 bytes in
    // about 10 ms when nobody reads.
    test::ScopedScenario scenario(R"(
clock realtime
buffer 4096
device "QVX-RS232-PLUS" OVER0001 loaded
line A 1000000 8N1
flood A forever
)");
    Session s("OVER0001");
    s.Start(1000000, 8, 0, true);
    // Nobody reads: the bounded device buffer overflows.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (scenario.Device().GapItems() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(scenario.Device().GapItems(), 1u);
    std::vector<int> gaps;
    // The condition decodes the collected bytes from their beginning each time, with a decoder and
    // carry of its own. The list is therefore cleared first, or earlier gaps would be counted
    // again.
    const auto bytes = test::ReadUntil(s.port, [&](const std::vector<uint8_t>& b) {
        RawEventDecoder probe;
        uint64_t carry = 0;
        gaps.clear();
        for (const auto& d : test::DecodeAll(probe, b, carry))
            if (d.result == 4 && d.event.Type() == 6)
                gaps.push_back(d.event.Data());
        return gaps.size() >= 2;
    });
    s.analyzer->SendStop();
    ASSERT_GE(gaps.size(), 2u);
    EXPECT_EQ(gaps[0], 0); // where the loss began; the next gap item is its end
    for (const auto& d : s.Drain())
        EXPECT_GE(d.result, 0);
}

TEST(SimulatedAnalyzer, EventsStayInTimeOrderAcrossGaps)
{
    const struct {
        const char* name;
        const char* scenario;
    } cases[] = {
        {"a host that reads too slowly", R"(
clock realtime
buffer 4096
device "QVX-RS232-PLUS" ORDER001 loaded
line A 1000000 8N1
line B 1000000 8N1
flood AB forever
)"},
        {"an overrun fault", R"(
clock realtime
device "QVX-RS232-PLUS" ORDER001 loaded
line A 1000000 8N1
repeat forever
  send A 01 02 03 04 05 06 07 08
  fault overrun 300us
  wait 200us
end
)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScopedScenario scenario(c.scenario);
        Session s("ORDER001");
        s.Start(1000000, 8, 0, true);
        // Read in bursts, letting the device overflow in between, until the
        // stream has been through a few gaps (a busy machine makes fewer: one
        // gap, its beginning and its end, is enough to show the order).
        std::uint64_t last = 0;
        int gaps = 0;
        int backwards = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // An overrun gives two items, its beginning and its end, so 6 stands for three overruns.
        // Waiting for the device's gap counter to move before each Drain lets the loss happen
        // while nobody reads. Both loops share one deadline, so a device without gaps leads to a
        // failed check and not to a hang.
        while (gaps < 6 && std::chrono::steady_clock::now() < end) {
            const std::uint64_t before = scenario.Device().GapItems();
            while (scenario.Device().GapItems() == before && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            for (const auto& d : s.Drain()) {
                if (d.result != RawEventDecoder::kEvent)
                    continue;
                gaps += d.event.Type() == 6;
                backwards += d.event.Timestamp() < last;
                // Keeps the highest time so far and not the latest one, so after a step back each
                // event still below the earlier peak is counted too.
                last = std::max<std::uint64_t>(last, d.event.Timestamp());
            }
        }
        s.analyzer->SendStop();
        EXPECT_GE(gaps, 2);
        EXPECT_EQ(backwards, 0) << "times stepped back after a gap";
    }
}

TEST(SimulatedAnalyzer, CommandLogIsAFileOthersCanRead)
{
    test::ScopedScenario scenario("device \"QVX-RS232\" LOG00001 loaded\ndevice \"QVX-RS485\" LOG00002 loaded\n");
    FtdiPort a, b;
    ASSERT_TRUE(a.Open("LOG00001"));
    ASSERT_TRUE(b.Open("LOG00002"));
    a.WriteString("5w6w");
    b.WriteString("02w2000h");
    // Flushed at once: readable while the device lives, by any process.
    EXPECT_EQ(scenario.LogText(), "LOG00001\t5w\nLOG00001\t6w\nLOG00002\t02w\nLOG00002\t2000h\n");
}

TEST(SimulatedAnalyzer, EnvironmentSelectsTheScenario)
{
    const std::string file = test::UniqueTempPath("qvx-scenario");
    const std::string log = test::UniqueTempPath("qvx-envlog");
    std::ofstream(file) << "device \"QVX-RS485\" ENV00001 loaded\n";
    struct Case {
        std::string value;
        std::string serial; // "" none
    };
    // A value can be the path of a scenario file or the name of a built-in scenario. A path to a
    // file that does not exist leaves the device list empty.
    const Case cases[] = {{file, "ENV00001"}, {"demo", "QVX00001"}, {"", ""}, {file + ".missing", ""}};
    for (const Case& c : cases) {
        setenv("QVX_SIMULATOR", c.value.c_str(), 1);
        setenv("QVX_SIMULATOR_LOG", log.c_str(), 1);
        sim::ReloadFromEnvironment();
        std::vector<DeviceDescriptor> list;
        FtdiPort::ListDevices(list, IsAnalyzerDescription);
        if (c.serial.empty()) {
            EXPECT_TRUE(list.empty()) << c.value;
        } else {
            ASSERT_EQ(list.size(), 1u) << c.value;
            EXPECT_EQ(list[0].serialNumber, c.serial);
        }
    }
    {
        // The last row left a missing file selected, so the existing one is loaded again for the
        // log check. The block closes the port before the scenario is removed and the log is read.
        setenv("QVX_SIMULATOR", file.c_str(), 1);
        sim::ReloadFromEnvironment();
        FtdiPort port;
        ASSERT_TRUE(port.Open("ENV00001"));
        port.WriteString("7w");
    }
    // The variables belong to the whole process: left set, they would reach later tests that
    // reload from the environment.
    unsetenv("QVX_SIMULATOR");
    unsetenv("QVX_SIMULATOR_LOG");
    sim::RemoveScenario();
    std::ifstream in(log);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("ENV00001\t7w"), std::string::npos);
    std::filesystem::remove(file);
    std::filesystem::remove(log);
}

TEST(SimulatedAnalyzer, DemoRunsInRealTimeWithoutGaps)
{
    const std::string text = sim::BuiltinScenarioText("demo");
    test::ScopedScenario scenario(text);
    Session s("QVX00001");
    s.Start(19200, 8, 2, true);
    // Until the first question and its answer have arrived.
    std::vector<uint8_t> bytes =
        test::ReadUntil(s.port, [](const std::vector<uint8_t>& b) { return test::CountEventsOfType(b, 1) >= 25; });
    s.analyzer->SendStop();
    const auto items = test::DecodeAll(s.decoder, bytes, s.carry);
    int a = 0, b = 0, lines = 0, gaps = 0;
    for (const auto& d : items) {
        if (d.result < 0)
            ADD_FAILURE() << "undecodable item";
        if (d.result != 4)
            continue;
        a += d.event.Type() == 0;
        b += d.event.Type() == 1;
        lines += d.event.Type() == 2;
        gaps += d.event.Type() == 6;
    }
    EXPECT_GE(a, 8);
    EXPECT_GE(b, 20);
    EXPECT_GE(lines, 3);
    EXPECT_EQ(gaps, 0);
}

} // namespace

TEST(SimulatedAnalyzer, APacerThatFellBehindCatchesUpInSlicesThatTheHostReadsBetween)
{
    sim::Scenario scenario;
    std::string error;
    ASSERT_TRUE(sim::ParseScenario(sim::BuiltinScenarioText("stress"), scenario, error)) << error;
    ASSERT_TRUE(scenario.realTime);
    // A device paced here alone: no pacing thread of a bus.
    sim::SimulatedAnalyzer device(scenario.devices.at(0), true, scenario.bufferBytes, nullptr);
    ASSERT_TRUE(device.TryOpen());
    // The receiver at the line's 20 Mbit/s 8N1, both inputs streamed, start.
    for (const std::string command : {"01312D00V", "03o", "2803h", "5w"}) {
        // The first command carries the line rate: 01312D00 is 20,000,000 in hexadecimal.
        uint32_t written = 0;
        ASSERT_EQ(device.Write(command.data(), static_cast<uint32_t>(command.size()), written), FT_OK);
    }
    std::vector<uint8_t> stream;
    std::vector<uint8_t> buffer(1 << 20);
    const auto readAll = [&] {
        for (;;) {
            uint32_t got = 0;
            ASSERT_EQ(device.Read(buffer.data(), static_cast<uint32_t>(buffer.size()), got), FT_OK);
            if (got == 0)
                return;
            stream.insert(stream.end(), buffer.begin(), buffer.begin() + got);
        }
    };
    std::vector<size_t> slices; // what each slice put out, read between two slices
    // Pace calls the hook between slices, and the hook reads from the same device. Pace must
    // therefore hold nothing at that point that Read waits for, or the two would block each other.
    // The hook plays the host that gets its turn while the pacer catches up.
    device.SetSliceHook([&] {
        const size_t before = stream.size();
        readAll();
        slices.push_back(stream.size() - before);
    });

    // The pacer was held up for 200 ms: its backlog is 800,000 characters,
    // 3.2 MB, far more than a host read takes.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(device.Pace());
    // Fetches what was put out after the last call of the hook; without it the end of the stream
    // would be missing below.
    readAll();

    ASSERT_GE(slices.size(), 150u) << "the backlog went out at once, the host waiting meanwhile";
    // A slice: 4 M characters a second of 4 bytes each, and the counter carries.
    const size_t sliceBytes = static_cast<size_t>(4 * 4e6 * sim::SimulatedAnalyzer::kPaceSliceNs * 1e-9);
    // The limit comes from 16 million bytes a second: a slice of 1 ms, for example, would give
    // 16,000 bytes. The extra 512 leave room for the counter carries.
    for (size_t i = 0; i < slices.size(); ++i)
        ASSERT_LE(slices[i], sliceBytes + 512) << "slice " << i;
    // The whole backlog, in time order and without a gap: the device buffer
    // never filled, since the host read between the slices.
    RawEventDecoder decoder;
    decoder.SetTimeScale(10);
    uint64_t carry = 0;
    uint64_t characters = 0, gaps = 0, backwards = 0, last = 0;
    for (const auto& d : test::DecodeAll(decoder, stream, carry)) {
        ASSERT_GE(d.result, 0) << "undecodable item";
        if (d.result != RawEventDecoder::kEvent)
            continue;
        characters += d.event.Type() <= 1;
        gaps += d.event.Type() == qvx::common::EventGap;
        backwards += d.event.Timestamp() < last;
        last = std::max<uint64_t>(last, d.event.Timestamp());
    }
    EXPECT_EQ(gaps, 0u);
    EXPECT_EQ(backwards, 0u);
    // Of the 800,000 characters 10,000 may be missing, which is 2.5 ms of both inputs.
    EXPECT_GE(characters, 790000u);
    EXPECT_GE(last, 199000000u) << "the stream reached the time the pacer was called at";
    EXPECT_EQ(device.GapItems(), 0u);
}

TEST(SimulatedAnalyzer, HasSomethingToProduceOnlyWhileItRecordsOrAnOutsideStartIsDue)
{
    struct Case {
        const char* what;
        const char* device;
        std::vector<std::string> commands;
        bool producing;
    };
    const char* loaded = "device \"QVX-RS232\" PACE0001 loaded\nline A 9600 8N1\nsend A 41\n";
    const char* slave = "device \"QVX-RS232\" PACE0001 loaded link 2\noutside-start 1s 1600000000\nsend A 41\n";
    const char* bare = "device \"QVX-RS232\" PACE0001 empty\nsend A 41\n";
    // The result of Pace says whether the device has more to produce. That takes loaded firmware,
    // streaming switched on by 2800h, and either a recording that was started and not stopped or a
    // scripted outside start still to come. A pause by 7w does not end the recording in this
    // sense.
    const Case cases[] = {
        {"opened, no command", loaded, {}, false},
        {"streaming, stopped", loaded, {"2800h"}, false},
        {"recording", loaded, {"2800h", "5w"}, true},
        {"paused: its clock goes on", loaded, {"2800h", "5w", "7w"}, true},
        {"stopped again", loaded, {"2800h", "5w", "6w"}, false},
        {"recording, streaming off", loaded, {"2800h", "5w", "2000h"}, false},
        {"no firmware: a start does nothing", bare, {"2800h", "5w"}, false},
        {"a slave waiting for its master's start", slave, {"2800h"}, true},
    };
    for (const Case& c : cases) {
        test::ScopedScenario scenario(c.device);
        FtdiPort port;
        ASSERT_TRUE(port.Open("PACE0001")) << c.what;
        for (const std::string& command : c.commands)
            port.WriteString(command);
        EXPECT_EQ(scenario.Device().Pace(), c.producing) << c.what;
    }
}

TEST(SimulatedAnalyzer, ThePacerSleepsWhileNoDeviceRecordsAndACommandWakesIt)
{
    test::ScopedScenario scenario("clock realtime\ndevice \"QVX-RS232\" PACE0002 loaded\nline A 9600 8N1\n"
                                  "repeat forever\n  send A 41\n  wait 2ms\nend\n");
    sim::SimulatedBus& bus = scenario.Bus();
    Session s("PACE0002");
    // The pacer runs in a thread of its own, so its state is polled and not checked once.
    // PacerWaiting means the sleep that lasts until a command comes, not the short pause between
    // two rounds of a recording.
    EXPECT_TRUE(WaitUntil([&] { return bus.PacerWaiting(); })) << "a stopped analyzer needs no pacing";

    s.Start(9600, 8, 0);
    const auto bytes =
        test::ReadUntil(s.port, [](const std::vector<uint8_t>& b) { return test::CountEventsOfType(b, 0) >= 3; });
    EXPECT_FALSE(bus.PacerWaiting()) << "the start command woke the pacer, and a recording keeps it going";
    EXPECT_GE(test::CountEventsOfType(bytes, 0), 3) << "the recording's characters came in real time";

    s.analyzer->SendStop();
    EXPECT_TRUE(WaitUntil([&] { return bus.PacerWaiting(); })) << "asleep again after the stop";
}

TEST(SimulatedAnalyzer, ThePacerOfARecordingWakesOnceAPacePauseAndKeepsTheLinesPace)
{
    // A character every millisecond: more often than the pacer wakes.
    test::ScopedScenario scenario("clock realtime\ndevice \"QVX-RS232\" PACE0003 loaded\nline A 115200 8N1\n"
                                  "repeat forever\n  send A 41\n  wait 1ms\nend\n");
    sim::SimulatedBus& bus = scenario.Bus();
    Session s("PACE0003");
    s.Start(115200, 8, 0);
    ASSERT_TRUE(WaitUntil([&] { return !bus.PacerWaiting(); }));
    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t roundsBefore = bus.PaceRounds();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::uint64_t rounds = bus.PaceRounds() - roundsBefore;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // An upper bound only: a busy machine wakes it later, never more often.
    EXPECT_LE(rounds, static_cast<std::uint64_t>(ms.count() / sim::SimulatedBus::kPacePauseMs + 3))
        << "rounds in " << ms.count() << " ms";
    // What came meanwhile is what the line sent: a character (87 us) and a millisecond's pause each.
    const auto events = s.Drain();
    const auto characters = std::count_if(events.begin(), events.end(), [](const test::Decoded& d) {
        return d.result == RawEventDecoder::kEvent && d.event.Type() == 0;
    });
    // A character takes 10 bits at 115200 bit/s, 87 us, and the wait adds 1000 us. A sleep of 300
    // ms thus gives 300000 / 1087 = 275 characters, and 265 to 305 are accepted. The wider upper
    // margin covers characters sent before the measurement began and up to the read.
    const auto sent = ms.count() * 1000 / 1087;
    EXPECT_GE(characters, sent - 10);
    EXPECT_LE(characters, sent + 30);
    s.analyzer->SendStop();
}

TEST(SimulatedAnalyzer, ThePacersPauseFollowsTheBridgesLatencyTimerOnASlowLine)
{
    using A = sim::SimulatedAnalyzer;
    constexpr int quick = A::kShortestLatencyMs;
    struct Case {
        const char* what;
        uint64_t bytes;
        uint64_t spanMs;
        int latencyMs;
        int pauseMs;
    };
    // The bytes of a span are projected onto one latency timer. If they would fill a packet's
    // payload, the pause is the quick one, otherwise the pacer can wait for the timer: 300 bytes
    // in 2 ms make 600 in 4 ms, enough, while 400 bytes in 16 ms are not. The pause does not fall
    // below the quick one. Bytes with a span of 0 give no rate to project, and the expected pause
    // is again the quick one.
    const Case cases[] = {
        {"19200 Bd: a short packet once a latency timer", 56, 4, 4, 4},
        {"nothing sent", 0, 4, 4, 4},
        {"a packet within the latency timer goes at once", A::kPacketPayload, 4, 4, quick},
        {"a byte short of a packet waits for the timer", A::kPacketPayload - 1, 4, 4, 4},
        {"a fast line over a quick round", 32000, 2, 4, quick},
        {"half a packet in half the timer fills one in time", 300, 2, 4, quick},
        {"a long timer on a medium line", 1000, 16, 16, quick},
        {"a long timer on a slow line", 400, 16, 16, 16},
        {"a timer below the shortest", 10, 4, 1, quick},
        {"an answer with no line time", 8, 0, 16, quick},
    };
    for (const Case& c : cases)
        EXPECT_EQ(A::PacePauseMs(c.bytes, c.spanMs * 1000000, c.latencyMs, quick), c.pauseMs) << c.what;
}

TEST(SimulatedAnalyzer, ASlowLineIsPacedOnceALatencyTimerAndKeepsItsPace)
{
    // A character every millisecond, far less than a USB packet a latency timer.
    test::ScopedScenario scenario("clock realtime\ndevice \"QVX-RS232\" PACE0004 loaded\nline A 115200 8N1\n"
                                  "repeat forever\n  send A 41\n  wait 1ms\nend\n");
    sim::SimulatedBus& bus = scenario.Bus();
    Session s("PACE0004");
    ASSERT_TRUE(s.port.SetLatencyTimer(16));
    EXPECT_EQ(scenario.Device().LatencyTimer(), 16);
    s.Start(115200, 8, 0);
    // In 16 ms this line sends about 15 characters, 60 bytes, far from a full packet. The pause is
    // polled because the pacer's thread works it out while the recording runs.
    ASSERT_TRUE(WaitUntil([&] { return !bus.PacerWaiting() && scenario.Device().PauseMs() == 16; }))
        << "a slow line waits for the latency timer, not " << scenario.Device().PauseMs() << " ms";
    // Empties the device first, so that characters from before the measurement cannot make up for
    // missing ones.
    s.Drain();
    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t roundsBefore = bus.PaceRounds();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::uint64_t rounds = bus.PaceRounds() - roundsBefore;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // An upper bound only: a busy machine wakes it later, never more often.
    EXPECT_LE(rounds, static_cast<std::uint64_t>(ms.count() / 16 + 3)) << "rounds in " << ms.count() << " ms";
    // What the line sent meanwhile came all the same (with the last latency timer's packet).
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    // The 40 ms slept before this read cover two latency timers, so the last packet of the
    // measured time has come. They also bring characters that the computed number leaves out, so
    // there is just a lower limit here.
    const auto events = s.Drain();
    const auto characters = std::count_if(events.begin(), events.end(), [](const test::Decoded& d) {
        return d.result == RawEventDecoder::kEvent && d.event.Type() == 0;
    });
    const auto sent = ms.count() * 1000 / 1087;
    EXPECT_GE(characters, sent - 10);
    s.analyzer->SendStop();
}

TEST(SimulatedAnalyzer, AFastLineKeepsTheQuickPaceWhateverTheLatencyTimer)
{
    test::ScopedScenario scenario("clock realtime\ndevice \"QVX-RS232\" PACE0005 loaded\nline A 2000000 8N1\n"
                                  "flood A forever\n");
    Session s("PACE0005");
    ASSERT_TRUE(s.port.SetLatencyTimer(16));
    s.Start(2000000, 8, 0);
    // At 2 Mbit/s the line carries 200,000 characters a second, or 12,800 bytes in a 16 ms timer,
    // which is many packets. The condition drains while it polls, since the flood would otherwise
    // pile up in the device buffer.
    EXPECT_TRUE(WaitUntil([&] {
        s.Drain();
        return scenario.Device().PauseMs() == sim::SimulatedBus::kPacePauseMs;
    })) << "a line that fills packets goes out at the quick pace, not " << scenario.Device().PauseMs() << " ms";
    s.analyzer->SendStop();
}
