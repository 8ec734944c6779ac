/*
 * Checks how analyzer settings become the signal names, event mask and settings counter of a
 * LogInfo block, and how long names are cut to fit. Most tests fill an AnalyzerSettings, hand it
 * to PublishSignalNames with a cleared block and read the block back. Publishing again into the
 * same block replaces its names and raises its counter by one.
 */
#include "libqvxcommon/core/LogInfo.h"
#include "server/settings/AnalyzerSettings.h"
#include "server/settings/SettingsTrace.h"
#include "server/settings/SignalNamePublisher.h"

#include "libqvxcommon/testing/TraceCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using qvx::app::AnalyzerSettings;
using qvx::app::CutUtf8;
using qvx::app::PublishSignalNames;
using qvx::common::LogInfo;

using qvx::testsupport::TraceCapture;

namespace {

// The tests rely on the counter starting at 0 here, since they expect exactly 1 after the first
// publication.
std::unique_ptr<LogInfo> ClearedInfo()
{
    auto info = std::make_unique<LogInfo>();
    info->Clear();
    return info;
}

std::string SlotName(const LogInfo& info, int i)
{
    return info.GetSignalName(i).utf8_string();
}

} // namespace

TEST(SignalPublication, EightLineNamesAndTheMask)
{
    AnalyzerSettings s;
    // 0x2A5 sets bits 0, 2, 5, 7 and 9, so the check below also covers mask bits beyond the eight
    // named lines.
    s.SetSignalsEnabled(0x2A5);
    auto info = ClearedInfo();
    PublishSignalNames(s, *info);

    const char* dte[] = {"DCD", "RxD", "TxD", "DTR", "DSR", "RTS", "CTS", "RI"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(SlotName(*info, i), dte[i]);
    EXPECT_EQ(info->GetEventMask(), 0x2A5);
    EXPECT_EQ(info->SettingsCounter(), 1u);

    // RS-485 under SSI: the short forms only.
    s.SetModel(3);
    s.SetTransmission(AnalyzerSettings::TransmissionSsi);
    PublishSignalNames(s, *info);
    EXPECT_EQ(SlotName(*info, 4), "FRM:A");
    EXPECT_EQ(SlotName(*info, 7), "BITS:B");
    EXPECT_EQ(info->SettingsCounter(), 2u);
}

TEST(SignalPublication, ShortListsAndNamelessListsReadNothingBeyond)
{
    auto info = ClearedInfo();
    AnalyzerSettings s;
    s.SetNamingScheme(0);
    s.SetSignalNames({"one", "two", "three"});
    PublishSignalNames(s, *info);
    EXPECT_EQ(SlotName(*info, 2), "three");
    EXPECT_EQ(SlotName(*info, 3), "");
    EXPECT_EQ(SlotName(*info, 7), "");

    // Slot 0 still holds "one" from the publication above, so an empty result proves that old
    // names are wiped.
    s.SetSignalNames({});
    PublishSignalNames(s, *info);
    EXPECT_EQ(SlotName(*info, 0), "");

    // Manchester on a 4-wire segment selects the list without names.
    AnalyzerSettings m;
    m.SetModel(3);
    m.SetTransmission(AnalyzerSettings::TransmissionManchester);
    m.SetWiring(AnalyzerSettings::TransmissionManchester, 3);
    PublishSignalNames(m, *info);
    // The nameless list yields the numbered names Sig1 to Sig8 instead of empty slots.
    EXPECT_EQ(SlotName(*info, 0), "Sig1");
    EXPECT_EQ(SlotName(*info, 7), "Sig8");
}

TEST(SignalPublication, LongNamesAreCutAtACharacterBoundary)
{
    TraceCapture trace(qvx::app::SetSettingsTraceSink);
    auto info = ClearedInfo();
    AnalyzerSettings s;
    s.SetNamingScheme(0);
    // 253 ASCII bytes, then a two-byte character that does not fit in 254.
    const std::string tooLong = std::string(253, 'a') + "\xC3\xA4" + "tail";
    const std::string exact = std::string(252, 'b') + "\xC3\xA4"; // 254 bytes fit
    // The first name has 259 bytes; a plain cut at 254 would keep half of the two-byte character,
    // so 253 bytes remain.
    s.SetSignalNames({tooLong, exact});
    EXPECT_NO_THROW(PublishSignalNames(s, *info));
    EXPECT_EQ(SlotName(*info, 0), std::string(253, 'a'));
    EXPECT_EQ(SlotName(*info, 1), exact);
    // The trace counts names from 1: slot 0 is reported as name 1, and the exact fit in slot 1
    // must leave no message.
    EXPECT_NE(trace.Text().find("Signal name 1 cut"), std::string::npos) << trace.Text();
    EXPECT_EQ(trace.Text().find("Signal name 2"), std::string::npos) << trace.Text();
    EXPECT_EQ(info->SettingsCounter(), 1u);
}

TEST(SignalPublication, CutUtf8)
{
    struct Case {
        std::string text;
        size_t max;
        std::string expected;
    };
    const Case cases[] = {
        {"abc", 3, "abc"},
        {"abcd", 3, "abc"},
        {"a\xE2\x82\xAC", 3, "a"}, // three-byte character cut off whole
        {"a\xE2\x82\xAC", 4, "a\xE2\x82\xAC"},
        {"\xF0\x9F\x98\x80x", 2, ""},
        {"", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CutUtf8(c.text, c.max), c.expected) << c.text << " " << c.max;
}

TEST(SignalPublication, CounterRisesOnceForEachPublicationFromManyThreads)
{
    auto info = ClearedInfo();
    AnalyzerSettings s;
    constexpr int Threads = 4;
    constexpr int Rounds = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < Rounds; ++i)
                info->IncrementSettingsCounter();
        });
    for (auto& w : workers)
        w.join();
    // The workers are joined first, so the total is fixed: 4 * 200 increments plus this
    // publication make 801. A lost update would give less.
    PublishSignalNames(s, *info);
    EXPECT_EQ(info->SettingsCounter(), static_cast<std::uint32_t>(Threads * Rounds + 1));
}
