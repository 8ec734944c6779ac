// What the settings pages decide without a window: the page set, the offered
// list entries, stored values from a document turned into selections, the
// wiring texts, the record start offset and the autosave file name.
#include "libqvxcommon/testing/EnvironmentGuard.h"
#include "server/settings/AnalyzerSettings.h"
#include "server/settings/SettingsPageRules.h"

#include <gtest/gtest.h>

#include <limits>

using namespace qvx::app;

namespace {

// Keeps the order of the pages, so one literal checks both which pages there are and where they
// stand.
std::vector<std::string> Labels(int model, bool tuning)
{
    std::vector<std::string> labels;
    for (const auto& page : SettingsPagesFor(model, tuning))
        labels.push_back(page.label);
    return labels;
}

} // namespace

TEST(SettingsPageRules, PagesPerModelAndDebugLevel)
{
    using L = std::vector<std::string>;
    // Two rules show in these lists: each model but 0 gets a Wiring page in second place, and the
    // flag puts Tuning just before General.
    EXPECT_EQ(Labels(0, false), (L{"Transmission", "Signals", "Record", "Autosave", "General"}));
    EXPECT_EQ(Labels(0, true), (L{"Transmission", "Signals", "Record", "Autosave", "Tuning", "General"}));
    for (int model : {1, 2, 3})
        EXPECT_EQ(Labels(model, true),
                  (L{"Transmission", "Wiring", "Signals", "Record", "Autosave", "Tuning", "General"}))
            << "model " << model;
    // Both pages carry the label Wiring, so only the kind tells model 2 from model 3.
    EXPECT_EQ(SettingsPagesFor(2, false)[1].kind, SettingsPageKind::Wiring232);
    EXPECT_EQ(SettingsPagesFor(3, false)[1].kind, SettingsPageKind::Wiring);
    // Only the Tuning page has no manual destination.
    for (const auto& page : SettingsPagesFor(3, true))
        EXPECT_EQ(std::string(page.helpTopic).empty(), page.kind == SettingsPageKind::Tuning) << page.label;
}

TEST(SettingsPageRules, TheRateMenuEndsWhereTheModelAndTransmissionEnd)
{
    struct Case {
        int model, transmission;
        const char* last;
    };
    const Case cases[] = {
        {0, 0, "921600"},   {1, 0, "921600"},  {2, 0, "921600"},  {2, 1, "921600"},
        {3, 0, "20000000"}, {3, 1, "1000000"}, {3, 2, "1000000"},
    };
    for (const auto& c : cases) {
        const std::size_t count = OfferedStandardRateCount(c.model, c.transmission);
        // Stops the test on an empty menu, where count - 1 would wrap round to a huge index.
        ASSERT_GT(count, 0u);
        EXPECT_EQ(StandardBitRates()[count - 1], c.last) << "model " << c.model << " transmission " << c.transmission;
    }
    // The limit for a line can lie above the last menu entry: model 2 offers rates up to 921600
    // but has a limit of 1000000.
    EXPECT_EQ(MaxLineBitRate(2), 1000000);
    EXPECT_EQ(MaxLineBitRate(3), 20000000);
}

TEST(SettingsPageRules, StoredValuesFromADocumentBecomeSelectionsTheListsHave)
{
    struct Case {
        const char* what;
        int got, expected;
    };
    // The data bits list runs downwards from 9 to 5, so the position is 9 minus the value: 5 gives
    // 4, while 12 and 0 are pulled to the ends, 0 and 4. ClampedSelection takes the value and the
    // number of entries, so 7 of 5 gives 4. OfferedSelection does not pull values in: a code
    // without an entry gives -1, no selection.
    const Case cases[] = {
        {"9 data bits", DataBitsSelection(9), 0},
        {"5 data bits", DataBitsSelection(5), 4},
        {"12 data bits", DataBitsSelection(12), 0},
        {"0 data bits", DataBitsSelection(0), 4},
        {"parity 7 of 5", ClampedSelection(7, 5), 4},
        {"parity -1 of 5", ClampedSelection(-1, 5), 0},
        {"Manchester type 9 of 4", ClampedSelection(9, 4), 3},
        {"UART wiring 3", ClampedWiring(0, 3), 3},
        {"Manchester wiring 3 shows as 2", ClampedWiring(2, 3), 2},
        {"SSI has no wiring choice", ClampedWiring(1, 2), 0},
        {"Manchester wiring 3 uses list 10", WiringNameList(2, 3), 10},
        {"UART wiring 3 uses list 6", WiringNameList(0, 3), 6},
        {"SSI uses list 7", WiringNameList(1, 3), 7},
        {"a code the list lacks", OfferedSelection(11, 11), -1},
        {"a negative code", OfferedSelection(-1, 11), -1},
        {"a code the list has", OfferedSelection(10, 11), 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(SettingsPageRules, ABitRateIsAWholeNumberInTheFieldsRangeAndNothingElse)
{
    struct Case {
        const char* text;
        int max;
        std::optional<int> rate;
    };
    // Blanks around the number are ignored, but any other character refuses the whole text. Too
    // large a rate is not cut to the limit: 25000000 with a maximum of 1000000 gives nothing. The
    // last row is too big even for 64 bits and must not wrap into a valid rate.
    const Case cases[] = {
        {"9600", 1000000, 9600},
        {" 115200 ", 1000000, 115200},
        {"1", 1000000, 1},
        {"1000000", 1000000, 1000000},
        {"20000000", 20000000, 20000000},
        {"abc", 1000000, std::nullopt},
        {"", 1000000, std::nullopt},
        {"0", 1000000, std::nullopt},
        {"-9600", 1000000, std::nullopt},
        {"25000000", 1000000, std::nullopt},
        {"25,000,000", 20000000, std::nullopt},
        {"9600x", 1000000, std::nullopt},
        {"96 00", 1000000, std::nullopt},
        {"1e6", 1000000, std::nullopt},
        {"99999999999999999999", 20000000, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseBitRate(c.text, c.max), c.rate) << '"' << c.text << '"';
}

TEST(SettingsPageRules, NamingSchemeChoice)
{
    struct Case {
        int model, scheme, selection;
    };
    // RS-485: every non-zero scheme is "Set by bus wiring"; RS-232: only 0..2 exist.
    const Case cases[] = {{1, 0, 0}, {1, 1, 1}, {3, 2, 1}, {3, 7, 1}, {0, 1, 1}, {2, 2, 2}, {0, 5, -1}, {0, -1, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(NamingSchemeSelection(c.model, c.scheme), c.selection)
            << "model " << c.model << " scheme " << c.scheme;

    // The arguments are the model, the selection and the scheme stored now. The result is the
    // scheme to store, or nullopt to leave it. On model 3, selection 1 turns scheme 0 into 1 but
    // leaves 7 alone, because both numbers mean the same there.
    EXPECT_EQ(NamingSchemeForSelection(0, -1, 2), std::nullopt) << "no selection stores nothing";
    EXPECT_EQ(NamingSchemeForSelection(1, -1, 1), std::nullopt);
    EXPECT_EQ(NamingSchemeForSelection(3, 1, 7), std::nullopt) << "scheme 7 already means by wiring";
    EXPECT_EQ(NamingSchemeForSelection(3, 1, 0), 1);
    EXPECT_EQ(NamingSchemeForSelection(3, 0, 7), 0);
    EXPECT_EQ(NamingSchemeForSelection(0, 2, 1), 2);
}

TEST(SettingsPageRules, WiringTextsShowTheLongNames)
{
    // The two data lines come first, so the channel numbered n stands at index n + 1: index 6 is
    // channel 5.
    const std::vector<std::string> segment{
        "Data A: Bus Seg1 CH1", "Data B: Bus Seg2 CH2", "1: Signal CH1",     "2: Signal CH2",  "3: Signal CH3",
        "4: Signal CH4",        "5: Bus Dir CH1/CH2",   "6: Signal CH1+CH2", "7: Digital IO1", "8: Digital IO2"};
    EXPECT_EQ(WiringChannelTexts(0, 1), segment);
    const auto ssi = WiringChannelTexts(1, 0);
    EXPECT_EQ(ssi[0], "Data A: SSI Bus A");
    EXPECT_EQ(ssi[6], "5: Data Frame A");
    EXPECT_EQ(ssi[9], "8: Databits B");
    // A Manchester code 3 from a document reads the 4-wire tap's names, never the empty list 11.
    EXPECT_EQ(WiringChannelTexts(2, 3), WiringChannelTexts(2, 2));
    EXPECT_EQ(WiringChannelTexts(2, 3)[0], "Data A: Manchester Bus A");

    // With 11 entries the selectable codes are 0 to 10. A record also accepts code 11 from a
    // document, which on model 1 has no entry to select.
    EXPECT_EQ(AuxiliaryFunctions(1, false).size(), 11u);
    EXPECT_EQ(AuxiliaryFunctions(1, true).size(), 2u);
    EXPECT_EQ(AuxiliaryFunctions(3, false).back(), "Output: 5V/50mA");
    EXPECT_EQ(AuxiliaryFunctions(3, true).back(), "Output: Data Frame");
}

TEST(SettingsPageRules, NamesShownForEachScheme)
{
    using Names = std::vector<std::string>;
    AnalyzerSettings settings;
    // Only two names are given, so the six missing ones have to be filled with empty strings.
    settings.SetSignalNames({"A", "B"});
    EXPECT_EQ(SchemeNames(settings, 0), (Names{"A", "B", "", "", "", "", "", ""})) << "always eight";
    EXPECT_EQ(SchemeNames(settings, 1), (Names{"DCD", "RxD", "TxD", "DTR", "DSR", "RTS", "CTS", "RI"}));
    // Scheme 2 is scheme 1 with each pair swapped: RxD with TxD, DTR with DSR, RTS with CTS.
    EXPECT_EQ(SchemeNames(settings, 2), (Names{"DCD", "TxD", "RxD", "DSR", "DTR", "CTS", "RTS", "RI"}));
    EXPECT_EQ(SchemeNames(settings, 11)[0], "Sig1") << "a list without entries shows the neutral names";
    EXPECT_EQ(SchemeNames(settings, 99)[7], "Sig8") << "so does a scheme outside the table";

    // RS-485: every non-zero scheme follows the transmission and its wiring.
    settings.SetModel(3);
    settings.SetWiring(AnalyzerSettings::TransmissionUart, 1);
    EXPECT_EQ(SchemeNames(settings, 1), (Names{"CH1", "CH2", "CH3", "CH4", "BDIR", "BSIG", "IO1", "IO2"}));
    EXPECT_EQ(SchemeNames(settings, 5), SchemeNames(settings, 1));
    settings.SetTransmission(AnalyzerSettings::TransmissionSsi);
    EXPECT_EQ(SchemeNames(settings, 1), (Names{"CH1", "CH2", "CH3", "CH4", "FRM:A", "BITS:A", "FRM:B", "BITS:B"}));
    settings.SetTransmission(AnalyzerSettings::TransmissionManchester);
    settings.SetWiring(AnalyzerSettings::TransmissionManchester, 3); // only from a document
    EXPECT_EQ(SchemeNames(settings, 1)[4], "FRM:A") << "code 3 reads the 4-wire tap's list, never the empty one";

    // LineNames takes the scheme from the record instead of an argument. With scheme 0 the
    // individual names count on model 3 too.
    settings.SetNamingScheme(0);
    EXPECT_EQ(LineNames(settings), SchemeNames(settings, 0));
}

TEST(SettingsPageRules, StartTimeOffsetRefusesWhatTheFieldsCannotHold)
{
    // Held in 64 bits so that u32max + 1 and i32max + 1 below are real values one past the limit
    // and do not overflow.
    constexpr std::int64_t u32max = std::numeric_limits<std::uint32_t>::max();
    constexpr std::int64_t i32max = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const char* what;
        std::uint32_t start;
        std::optional<std::int64_t> chosen;
        std::optional<std::int32_t> offset;
    };
    // The offset is the chosen time minus the start, and both the chosen time and the offset must
    // fit their fields. 2200000000 - 1700000000 gives 500000000, which is fine although the time
    // itself is beyond a signed 32-bit number. The time -1 is refused even though its offset,
    // -1700000001, would fit. From 4294967295 back to 0 the time fits but the offset does not.
    const Case cases[] = {
        {"one hour later", 1700000000u, 1700003600, 3600},
        {"one day earlier", 1700000000u, 1700000000 - 86400, -86400},
        {"back to the origin", 1700000000u, 1700000000, 0},
        {"after 2038", 1700000000u, 2200000000, 500000000},
        {"no date chosen", 1700000000u, std::nullopt, std::nullopt},
        {"before 1970", 1700000000u, -1, std::nullopt},
        {"after 2106", 1700000000u, u32max + 1, std::nullopt},
        {"the last second", 4000000000u, u32max, static_cast<std::int32_t>(u32max - 4000000000)},
        {"an offset too large for its field", 0u, i32max + 1, std::nullopt},
        {"an offset too small for its field", 4294967295u, 0, std::nullopt},
        {"the largest offset", 0u, i32max, std::numeric_limits<std::int32_t>::max()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StartTimeOffsetFor(c.start, c.chosen), c.offset) << c.what;
}

TEST(SettingsPageRules, AutosaveFileNameInLocalTime)
{
    qvx::testsupport::EnvironmentGuard env("TZ", "UTC");
    // Makes the C library read TZ again; without it the local time could still follow the zone
    // used before.
    tzset();
    // 1 March 2024, 14:05:09 UTC.
    EXPECT_EQ(AutosaveFileName("line7_", "QVX12345", 1709301909), "line7_QVX12345-20240301140509.qvxlog");
    // The prefix is joined without a separator, so an empty one leaves the serial number at the
    // start and no stray character.
    EXPECT_EQ(AutosaveFileName("", "QVX12345", 1709301909), "QVX12345-20240301140509.qvxlog");
}
