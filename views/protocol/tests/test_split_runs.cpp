// The splitter hands each engine its input's events in runs: the telegrams over the
// example record and a generated one, with the shipped templates (each filter) and a
// template that returns every line state, are those of the splitter that called split
// once an event (their fingerprints below), whatever the slice size.
#include "libqvxcommon/files/ReadWholeFile.h"
#include "libqvxcommon/stream/RecordReader.h"
#include "libqvxcommon/testing/TreeFolders.h"
#include "views/protocol/core/Telegram.h"
#include "views/protocol/core/TelegramListing.h"
#include "views/protocol/core/TelegramSplitter.h"
#include "views/protocol/core/TemplateRenderer.h"
#include "views/protocol/tests/ModbusFrame.h"
#include "views/protocol/tests/ProtocolFixtures.h"

#include <gtest/gtest.h>


using namespace qvx::protocol;
using namespace qvx::protocol::testing;

namespace {

VectorEventSource ExampleRecord()
{
    VectorEventSource events;
    qvx::common::RecordReader reader;
    qvx::common::StreamResult result;
    const std::string path = qvx::testsupport::SourceDataFolder() + "/examples/ModbusDemo.qvxlog";
    EXPECT_TRUE(reader.Open(path, result)) << path;
    EXPECT_TRUE(reader.ReadHeader().IsOk());
    qvx::common::LogEvent e;
    while (reader.Next(e) == qvx::common::RecordReader::Status::Event)
        events.Events().push_back(e);
    return events;
}

// The same numbers below a bound on every run of the test.
struct SeededNumbers {
    std::uint32_t seed;
    std::uint32_t operator()(std::uint32_t below)
    {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    }
};

// Runs of 1..24 bytes on A or B with line errors, pauses, ninth bits and line
// states between them, the same on every run of the test.
VectorEventSource GeneratedRecord()
{
    SeededNumbers next{12345};
    std::vector<Byte> bytes;
    std::uint64_t t = 1000;
    while (bytes.size() < 60000) {
        const char input = next(2) == 0 ? 'A' : 'B';
        for (std::uint32_t n = 1 + next(24); n > 0; --n) {
            t += next(10) == 0 ? 1000000 + next(9000000) : 1040000;
            if (next(40) == 0)
                bytes.push_back({'L', t, static_cast<std::uint16_t>(next(0x10000))});
            const auto error = static_cast<std::uint16_t>(next(30) == 0 ? 1 + next(3) : 0);
            bytes.push_back({input, t, static_cast<std::uint16_t>(next(512)), error});
        }
        t += next(3) * 3000000;
    }
    return VectorEventSource(MakeEvents(bytes));
}

// Modbus rounds, a request on A and its answer on B 5 ms apart, every kind of frame
// the template tells apart: good, a bad CRC, an exception answer, a line error inside,
// a break before it, too short, longer than a frame may be, and two back to back.
VectorEventSource ModbusRecord()
{
    SeededNumbers next{777};
    std::vector<Byte> bytes;
    std::uint64_t t = 1000;
    const auto send = [&](char input, const std::string& frame, int errorAt, std::uint16_t error) {
        for (std::size_t k = 0; k < frame.size(); ++k) {
            const auto value = static_cast<std::uint16_t>(static_cast<std::uint8_t>(frame[k]));
            bytes.push_back({input, t, value, static_cast<int>(k) == errorAt ? error : std::uint16_t{0}});
            t += 1040000;
        }
        t += next(4) == 0 ? 1000000 : 5000000; // now and then too short a silence
    };
    while (bytes.size() < 40000) {
        const auto address = static_cast<std::uint8_t>(1 + next(247));
        const std::uint32_t kind = next(10);
        send('A', Frame({address, 3, 0, static_cast<std::uint8_t>(next(256)), 0, 2}, kind != 1), -1, 0);
        if (kind == 2)
            bytes.push_back({'B', t - 2000000, 0, 3}); // a break before the answer
        std::vector<std::uint8_t> answer{address, static_cast<std::uint8_t>(kind == 3 ? 0x83 : 3), 4};
        for (std::uint32_t k = kind == 6 ? 300 : 4; k > 0; --k)
            answer.push_back(static_cast<std::uint8_t>(next(256)));
        if (kind == 5)
            answer.resize(1);
        const bool lineError = kind == 4;
        send('B', kind == 5 ? std::string(1, static_cast<char>(address)) : Frame(answer, kind != 7), lineError ? 3 : -1,
             static_cast<std::uint16_t>(lineError ? 1 + next(2) : 0));
    }
    return VectorEventSource(MakeEvents(bytes));
}

// Every line state, chosen by the byte, and split_complete removing one entry or two.
const char* const kEveryLineState = R"(
    local calls = 0
    function split(value, dt, dirchange, bytes, filter)
      local k = value % 16
      if dirchange or k == 0 then return STARTED end
      if k == 1 then return COMPLETED end
      if k == 2 then return REMOVED end
      if k == 3 then return MARKED end
      if k == 4 then return STARTED + MARKED end
      if k == 5 then return STARTED + COMPLETED end
      if k == 6 then return UNCHANGED end
      if k == 7 and #bytes > 3 then return STARTED end
      return MODIFIED
    end
    function split_complete(n)
      calls = calls + 1
      if calls % 5 == 0 then return {n, n} end
      if calls % 13 == 0 and n > 2 then return {n - 2, n - 1} end
    end)";

struct Fingerprint {
    std::size_t telegrams = 0;
    std::uint64_t hash = 0;
    friend bool operator==(const Fingerprint&, const Fingerprint&) = default;
};

// FNV-1a over the entries and the open ones.
Fingerprint FingerprintOf(const SequenceList& list)
{
    std::uint64_t h = 14695981039346656037ull;
    const auto add = [&](std::int32_t v) {
        for (int i = 0; i < 4; ++i) {
            h ^= static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
            h *= 1099511628211ull;
        }
    };
    for (const Sequence& s : list.entries) {
        add(s.first);
        add(s.last);
    }
    add(list.open[0]);
    add(list.open[1]);
    return {list.entries.size(), h};
}

Fingerprint Split(EventSource& events, const std::string& text, const std::string& filter, int viewMask,
                  std::uint32_t slice)
{
    TelegramSplitter splitter(events);
    std::vector<std::string> errors;
    splitter.OnScriptError([&](const std::string& e) { errors.push_back(e); });
    EXPECT_TRUE(splitter.Load(text)) << splitter.EngineError();
    splitter.SetFilter(filter);
    splitter.SetViewMask(viewMask);
    splitter.ResetSplitting();
    for (;;) {
        const TelegramSplitter::FeedResult r = splitter.Feed(slice);
        EXPECT_FALSE(r.failed);
        if (r.failed || !r.more)
            break;
    }
    EXPECT_EQ(splitter.FeedPosition(), events.Count());
    EXPECT_TRUE(errors.empty()) << errors.front();
    return FingerprintOf(splitter.Sequences());
}

// One template state through several filters in turn, as the view's filter box
// switches them (each a restart from event 0): the fingerprint of every run.
std::vector<Fingerprint> SplitSwitching(EventSource& events, const std::string& text,
                                        const std::vector<std::string>& filters)
{
    TelegramSplitter splitter(events);
    EXPECT_TRUE(splitter.Load(text)) << splitter.EngineError();
    splitter.SetViewMask(2);
    std::vector<Fingerprint> runs;
    for (const std::string& filter : filters) {
        splitter.SetFilter(filter);
        splitter.ResetSplitting();
        while (splitter.Feed(997).more) {
        }
        EXPECT_EQ(splitter.FeedPosition(), events.Count());
        runs.push_back(FingerprintOf(splitter.Sequences()));
    }
    return runs;
}

// FNV-1a over the listing of every telegram the splitter cut (its line: number,
// input, range, start time, size) and the boxes its template's out draws for it.
Fingerprint ListingFingerprintOf(EventSource& events, const SequenceList& list, const std::string& text)
{
    TemplateRenderer renderer;
    EXPECT_EQ(renderer.Load(text), TemplateRenderer::kLoaded) << renderer.GetError();
    std::uint64_t h = 14695981039346656037ull;
    const auto add = [&](const std::string& line) {
        for (const char c : line + "\n") {
            h ^= static_cast<std::uint8_t>(c);
            h *= 1099511628211ull;
        }
    };
    Telegram previous;
    for (std::size_t k = 0; k < list.entries.size(); ++k) {
        const Sequence& s = list.entries[k];
        const Telegram t(events, s.first, s.last, static_cast<std::int32_t>(k + 1), 0);
        const bool open = static_cast<std::int32_t>(k) == list.open[0] || static_cast<std::int32_t>(k) == list.open[1];
        add(TelegramLine(t, s.first, s.last, open));
        EXPECT_TRUE(renderer.CallOut(t, previous, list, events, false, "")) << renderer.GetError();
        for (const TemplateBox& box : renderer.GetBoxes())
            add(BoxLine(box));
        previous = t;
    }
    return {list.entries.size(), h};
}

struct Case {
    const char* record;
    const char* templateName; // a shipped one, or empty for kEveryLineState
    const char* filter;
    int viewMask;
    Fingerprint expected;
};

} // namespace

TEST(SplitRuns, GiveTheTelegramsOfOneCallAnEvent)
{
    VectorEventSource example = ExampleRecord();
    VectorEventSource generated = GeneratedRecord();
    VectorEventSource modbus = ModbusRecord();
    ASSERT_GT(example.Count(), 1000u);
    const Case cases[] = {
        {"example", "ChangeDirWithSimpleHex", "", 2, {527, 0x930d19c1cf8ea752ull}},
        {"example", "ModbusRtu", "All", 2, {527, 0xa8c500c654edd583ull}},
        {"example", "ModbusRtu", "Errors only", 2, {227, 0xf16389fb960c8a60ull}},
        {"example", "", "", 2, {1380, 0xb8b52a893d413be0ull}},
        {"example", "", "", 1, {513, 0x9e4d3fc6a5102aa0ull}},
        {"generated", "ChangeDirWithSimpleHex", "", 2, {6133, 0x06c25d7c16152e25ull}},
        {"generated", "ModbusRtu", "All", 2, {9894, 0x8f19493d660f1623ull}},
        {"generated", "ModbusRtu", "Errors only", 2, {9894, 0x8f19493d660f1623ull}},
        {"generated", "ModbusRtu", "Errors only", 0, {5068, 0x062575463dae2909ull}},
        {"generated", "", "", 2, {7771, 0x1467e3403af52d98ull}},
        {"generated", "", "", 1, {3263, 0x5be18aaa418811fbull}},
        {"modbus", "ModbusRtu", "All", 2, {2041, 0x303036aa15610c0cull}},
        {"modbus", "ModbusRtu", "Errors only", 2, {717, 0x90513756e98f2976ull}},
        {"modbus", "ModbusRtu", "Errors only", 1, {624, 0xc8afdc7a5116f219ull}},
        {"modbus", "ChangeDirWithSimpleHex", "", 2, {2186, 0x487f2d745a893bc4ull}},
    };
    for (const Case& c : cases) {
        const std::string record = c.record;
        EventSource& events = record == "example" ? static_cast<EventSource&>(example)
            : record == "modbus"                  ? static_cast<EventSource&>(modbus)
                                                  : generated;
        const std::string text =
            *c.templateName != 0 ? ShippedTemplate(c.templateName) : kEveryLineState;
        const std::string what = std::string(c.record) + " " + c.templateName + " " + c.filter + " mask " +
                                 std::to_string(c.viewMask);
        const Fingerprint f = Split(events, text, c.filter, c.viewMask, 1000);
        EXPECT_GT(f.telegrams, 0u) << what;
        EXPECT_EQ(f, c.expected) << what << ": " << f.telegrams << " telegrams, hash " << std::hex << f.hash;
        for (const std::uint32_t slice : {1u, 7u, 65536u})
            EXPECT_EQ(Split(events, text, c.filter, c.viewMask, slice), f) << what << " slice " << slice;
    }
}

TEST(SplitRuns, ATemplateKeepsItsTelegramsWhenTheFilterChangesUnderIt)
{
    // The template's state lives on through every restart: the runs are those that
    // its first version gave.
    VectorEventSource modbus = ModbusRecord();
    const std::vector<Fingerprint> runs =
        SplitSwitching(modbus, ShippedTemplate("ModbusRtu"), {"Errors only", "All", "Errors only", "Errors only"});
    const Fingerprint errorsOnly{717, 0x90513756e98f2976ull};
    const std::vector<Fingerprint> expected = {errorsOnly, {2041, 0x303036aa15610c0cull}, errorsOnly, errorsOnly};
    for (std::size_t k = 0; k < runs.size(); ++k)
        EXPECT_EQ(runs[k], expected[k]) << "run " << k << ": " << runs[k].telegrams << " telegrams, hash " << std::hex
                                        << runs[k].hash;
}

TEST(SplitRuns, TheNewTemplateSkeletonCutsTheTelegramsOfOneInput)
{
    // In the view's default input A alone (and in B alone) the skeleton cuts at the
    // line's pauses, not one telegram of every byte: on the demo record, where every
    // change of direction comes after a pause, the telegrams of one input alone are
    // those that input has with both inputs in view.
    VectorEventSource example = ExampleRecord();
    const std::string skeleton =
        qvx::common::ReadWholeFile(qvx::testsupport::SourceDataFolder() + "/Defaults/ProtocolView.qvxtml", 1 << 20).bytes;
    TelegramSplitter both(example);
    ASSERT_TRUE(both.Load(skeleton)) << both.EngineError();
    both.SetViewMask(2);
    both.ResetSplitting();
    while (both.Feed(4096).more) {
    }
    for (const int input : {0, 1}) {
        SCOPED_TRACE("input " + std::to_string(input));
        SequenceList own;
        for (const Sequence& entry : both.Sequences().entries) {
            LogEvent first;
            ASSERT_TRUE(example.Read(static_cast<std::uint32_t>(entry.first), first));
            if (first.Type() == input)
                own.entries.push_back(entry);
        }
        TelegramSplitter alone(example);
        ASSERT_TRUE(alone.Load(skeleton)) << alone.EngineError();
        alone.SetViewMask(input);
        alone.ResetSplitting();
        while (alone.Feed(4096).more) {
        }
        EXPECT_GT(own.entries.size(), 100u);
        EXPECT_EQ(alone.Sequences().entries.size(), own.entries.size());
        // The last telegram of the input runs on to the record's end when it is alone.
        EXPECT_TRUE(std::equal(own.entries.begin(), own.entries.end() - 1, alone.Sequences().entries.begin()));
    }
}

TEST(SplitRuns, TheShippedTemplatesKeepTheirTelegramsTextsAndTimes)
{
    // Every shipped protocol template (the new template's skeleton among them) over
    // each fixture record: the listing of its telegrams with their boxes.
    VectorEventSource example = ExampleRecord();
    VectorEventSource generated = GeneratedRecord();
    VectorEventSource modbus = ModbusRecord();
    struct Listing {
        const char* record;
        const char* path; // below the data folder
        const char* filter;
        Fingerprint expected;
    };
    const Listing cases[] = {
        {"example", "Defaults/ProtocolView", "", {527, 0x3d954d4785e0bc3dull}},
        {"example", "Templates/ProtocolView/ChangeDirWithSimpleHex", "", {527, 0x47ee52fef8c59087ull}},
        {"example", "Templates/ProtocolView/ModbusRtu", "All", {527, 0xe352389004459f3aull}},
        {"example", "Templates/ProtocolView/ModbusRtu", "Errors only", {227, 0x19c3240acfb16ecull}},
        {"generated", "Defaults/ProtocolView", "", {6131, 0x92e816cecb13132dull}},
        {"generated", "Templates/ProtocolView/ChangeDirWithSimpleHex", "", {6133, 0xdcf1251f2b718e29ull}},
        {"generated", "Templates/ProtocolView/ModbusRtu", "All", {9894, 0x214be42fab644a36ull}},
        {"generated", "Templates/ProtocolView/ModbusRtu", "Errors only", {9894, 0x214be42fab644a36ull}},
        {"modbus", "Defaults/ProtocolView", "", {1850, 0x61f1bc47ce924af2ull}},
        {"modbus", "Templates/ProtocolView/ChangeDirWithSimpleHex", "", {2186, 0x4c5b1b5d3409b33dull}},
        {"modbus", "Templates/ProtocolView/ModbusRtu", "All", {2041, 0x4d5b2f27eee419efull}},
        {"modbus", "Templates/ProtocolView/ModbusRtu", "Errors only", {717, 0x8ac0bab7c7174e97ull}},
    };
    for (const Listing& c : cases) {
        const std::string record = c.record;
        EventSource& events = record == "example" ? static_cast<EventSource&>(example)
            : record == "modbus"                  ? static_cast<EventSource&>(modbus)
                                                  : generated;
        const std::string text =
            qvx::common::ReadWholeFile(qvx::testsupport::SourceDataFolder() + "/" + c.path + ".qvxtml", 1 << 20).bytes;
        ASSERT_FALSE(text.empty()) << c.path;
        const std::string what = record + " " + c.path + " " + c.filter;
        TelegramSplitter splitter(events);
        std::vector<std::string> errors;
        splitter.OnScriptError([&](const std::string& e) { errors.push_back(e); });
        ASSERT_TRUE(splitter.Load(text)) << splitter.EngineError();
        splitter.SetFilter(c.filter);
        splitter.SetViewMask(2);
        splitter.ResetSplitting();
        while (splitter.Feed(4096).more) {
        }
        EXPECT_TRUE(errors.empty()) << what << ": " << errors.front();
        EXPECT_EQ(splitter.FeedPosition(), events.Count()) << what;
        const Fingerprint f = ListingFingerprintOf(events, splitter.Sequences(), text);
        EXPECT_GT(f.telegrams, 0u) << what;
        EXPECT_EQ(f, c.expected) << what << ": {" << std::dec << f.telegrams << ", 0x" << std::hex << f.hash << "ull}";
    }
}
