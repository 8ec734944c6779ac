/*
 * Checks how analyzer settings and region actions reach a LogInfo, and a few plain functions for
 * the title, the barcode text, the read-ahead size and the dialog position. LogInfo has a settings
 * counter and a sync counter; the tests read them before and after a call to see that a change is
 * announced once and a refused one not at all. AddRegion returns a slot counted from 0, while
 * ApplyRegionAction takes the slot plus one, and DefinedRegions lists the slots in use.
 */
#include "server/core/InfoPublication.h"
#include "server/core/RegionTable.h"

#include "libqvxcommon/core/LogInfo.h"
#include "server/settings/AnalyzerSettings.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qvx::server;
using qvx::app::AnalyzerSettings;
using qvx::common::LogInfo;

namespace {

// Clears the new LogInfo before handing it over, so no test depends on what construction alone
// leaves in the fields. The caller owns it.
std::unique_ptr<LogInfo> NewInfo()
{
    auto info = std::make_unique<LogInfo>();
    info->Clear();
    return info;
}

TEST(WindowTitle, ModelAndSerialComeFirstThenTheName)
{
    struct Case {
        std::string name, title;
    };
    // An empty name is replaced by the last argument. A " - " inside the name is kept, so the
    // title cannot be split back at that separator without care.
    for (const Case& c :
         {Case{"first", "QVX-RS232 S/N QVX00021 - first"}, Case{"", "QVX-RS232 S/N QVX00021 - New project"},
          Case{"a - b", "QVX-RS232 S/N QVX00021 - a - b"}})
        EXPECT_EQ(WindowTitle("QVX-RS232", "QVX00021", c.name, "New project"), c.title) << c.name;
}

} // namespace

TEST(PublishTransmission, EachKindPublishesItsOwnRateAndFraming)
{
    AnalyzerSettings settings;
    qvx::common::UartParameters uart;
    uart.bitrate = 9600;
    uart.dataBits = 7;
    uart.parity = 2;
    // The index given to SetParameters is the transmission number used in the cases below: 0 for
    // UART, 1 for SSI, 2 for Manchester.
    settings.SetParameters(0, &uart);
    qvx::common::SsiParameters ssi;
    ssi.bitrate = 500000;
    ssi.bits = 13;
    settings.SetParameters(1, &ssi);
    qvx::common::ManchesterParameters manchester;
    manchester.bitrate = 250000;
    settings.SetParameters(2, &manchester);
    settings.SetModel(3);

    struct Case {
        int transmission;
        int bitrate;
        int dataBits;
        int parity;
    };
    // The UART's 7 data bits and parity 2 stay stored throughout. SSI must still publish its own
    // 13 bits with parity 0, and Manchester 8 bits with parity 0, so nothing of the UART framing
    // may leak into the others.
    for (const Case& c : {Case{0, 9600, 7, 2}, Case{1, 500000, 13, 0}, Case{2, 250000, 8, 0}}) {
        auto info = NewInfo();
        settings.SetTransmission(c.transmission);
        // Read after SetTransmission and just before publishing, so that the single step expected
        // below belongs to PublishTransmission, however many fields it writes.
        const auto counter = info->SettingsCounter();
        PublishTransmission(settings, *info);
        EXPECT_EQ(info->GetTransmission(), c.transmission);
        EXPECT_EQ(info->GetBitrate(), c.bitrate);
        EXPECT_EQ(info->GetDataBits(), c.dataBits);
        EXPECT_EQ(info->GetParity(), c.parity);
        EXPECT_EQ(info->SettingsCounter(), counter + 1);
        EXPECT_EQ(NominalBitRate(settings), c.bitrate);
    }
}

TEST(UpdateInfoSettings, NamesUpToTheirBarMaskWiringAndTransmission)
{
    AnalyzerSettings settings;
    settings.SetNamingScheme(0);
    settings.SetSignalName(0, "TxD|Transmit");
    // Bits 0, 2 and 8 are set; the mask has to arrive as the same number.
    settings.SetSignalsEnabled(0x105);
    settings.SetWiring(0, 2);
    auto info = NewInfo();
    UpdateInfoSettings(settings, *info);
    EXPECT_EQ(info->GetSignalName(0), "TxD");
    EXPECT_EQ(info->GetEventMask(), 0x105);
    EXPECT_EQ(info->GetBusWiring(), 2);
    // No parameters were set, so this is the bit rate that fresh settings start with. It shows
    // that UpdateInfoSettings publishes the transmission as well.
    EXPECT_EQ(info->GetBitrate(), 115200);
}

TEST(ReadAheadBytes, WholePacketsUpToSixtyFourKibibytes)
{
    // The results are multiples of 510: 8 KiB is 8192 bytes, which holds 16 whole units, 16 * 510
    // = 8160. 65 gives the same as 64 because of the upper limit, and 0 or a negative size gives 0
    // instead of wrapping to a huge unsigned number.
    for (const auto& [kib, bytes] :
         std::vector<std::pair<int, std::uint32_t>>{{8, 8160}, {64, 65280}, {1, 1020}, {65, 65280}, {0, 0}, {-1, 0}})
        EXPECT_EQ(ReadAheadBytes(kib), bytes) << kib;
}

TEST(BarcodeSerial, TheProductWordBecomesTheModelsDigits)
{
    // "QVX" turns into "00101" followed by the model number, so model 3 gives "001013" and then
    // "12345". Every occurrence is replaced, as "QVX1QVX" shows. The all-zero serial and the model
    // number 9 leave the text unchanged.
    EXPECT_EQ(BarcodeSerial("QVX12345", 3), "00101312345");
    EXPECT_EQ(BarcodeSerial("QVX12345", 0), "00101012345");
    EXPECT_EQ(BarcodeSerial("QVX12345", 1), "00101112345");
    EXPECT_EQ(BarcodeSerial("QVX1QVX", 2), "0010121001012");
    EXPECT_EQ(BarcodeSerial("QVX00000", 3), "QVX00000");
    EXPECT_EQ(BarcodeSerial("QVX12345", 9), "QVX12345");
}

TEST(RegionTable, AddingTakesTheFirstFreeSlotAndANinthChangesNothing)
{
    auto info = NewInfo();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(AddRegion(*info, i * 10, i * 10 + 5, true), i);
    const auto counter = info->SettingsCounter();
    EXPECT_EQ(AddRegion(*info, 1, 2, true), -1);
    // A refused add must not step the counter, or readers would be told of a change that did not
    // happen.
    EXPECT_EQ(info->SettingsCounter(), counter);

    // Number 3 means slot 2. Removing clears the defined flag and the name but not the times, so
    // Start() alone does not tell whether a slot is in use.
    ASSERT_TRUE(ApplyRegionAction(*info, 3, kBookmarkRemove, false, {}).applied);
    EXPECT_FALSE(info->Region(2).IsDefined());
    EXPECT_EQ(info->Region(2).Name(), "");
    EXPECT_EQ(info->Region(2).Start(), 20) << "start and end stay";
    // Slot 2 is the only gap and is filled again. The default name comes from the slot, 2 + 1 = 3,
    // not from the number of regions.
    EXPECT_EQ(AddRegion(*info, 100, 200, false), 2);
    EXPECT_EQ(info->Region(2).Name(), "Region3");
    EXPECT_EQ(DefinedRegions(*info).size(), 8u);
}

TEST(RegionTable, ActionsAddressSlotNumberMinusOne)
{
    auto info = NewInfo();
    AddRegion(*info, 0, 10, true);
    AddRegion(*info, 20, 30, true);
    AddRegion(*info, 40, 50, true);
    // Empties slot 1 in the middle. The later slots do not move up, so number 3 still means slot 2
    // afterwards.
    ApplyRegionAction(*info, 2, kBookmarkRemove, false, {});

    auto counter = info->SettingsCounter();
    EXPECT_TRUE(ApplyRegionAction(*info, 3, kBookmarkRename, false, "Handshake").applied);
    EXPECT_EQ(info->Region(2).Name(), "Handshake");
    EXPECT_EQ(info->SettingsCounter(), counter + 1);
    // Clearing the name does not remove the region: slot 2 is still listed by DefinedRegions
    // below.
    EXPECT_TRUE(ApplyRegionAction(*info, 3, kBookmarkRename, false, "").applied);
    EXPECT_EQ(info->Region(2).Name(), "") << "an empty text leaves it without a name";

    EXPECT_TRUE(ApplyRegionAction(*info, 1, kBookmarkSetVisible, false, {}).applied);
    EXPECT_FALSE(info->Region(0).IsVisible());

    // Valid numbers run from 1 to 8. 0 would give slot -1 and 9 would give slot 8, one past the
    // last.
    for (int number : {0, 9, -1})
        EXPECT_FALSE(ApplyRegionAction(*info, number, kBookmarkRename, false, "x").applied) << number;
    EXPECT_FALSE(ApplyRegionAction(*info, 1, 3, false, "x").applied);

    const auto bookmarks = DefinedRegions(*info);
    ASSERT_EQ(bookmarks.size(), 2u);
    EXPECT_EQ(bookmarks[0].slot, 0);
    EXPECT_EQ(bookmarks[1].slot, 2);
}

TEST(RegionTable, ANameIsCutToItsSlotOnACharacterBoundaryAndAnUnstorableNameRefused)
{
    auto info = NewInfo();
    AddRegion(*info, 0, 10, true);
    std::string umlauts;
    for (int i = 0; i < 200; ++i)
        umlauts += "ö"; // 400 bytes, 200 characters
    ASSERT_TRUE(ApplyRegionAction(*info, 1, kBookmarkRename, false, umlauts).applied);
    // 254 bytes are 127 whole characters of two bytes; a cut at 255 would split the next one.
    EXPECT_EQ(info->Region(0).Name().size(), 254u);
    EXPECT_EQ(std::string(info->Region(0).Name()), umlauts.substr(0, 254));

    const auto counter = info->SettingsCounter();
    // A name that is too long is shortened, but one with a comma is refused as a whole, with a
    // text saying so and with name and counter untouched.
    const RegionActionResult refused = ApplyRegionAction(*info, 1, kBookmarkRename, false, "a,b");
    EXPECT_FALSE(refused.applied);
    EXPECT_FALSE(refused.refusal.empty());
    EXPECT_EQ(std::string(info->Region(0).Name()), umlauts.substr(0, 254)) << "the old name stays";
    EXPECT_EQ(info->SettingsCounter(), counter);
}

TEST(RegionTable, AJumpPublishesTwoIdenticalSyncEventsAndOneSyncStep)
{
    auto info = NewInfo();
    AddRegion(*info, 1500, 99000, true);
    const auto sync = info->SyncCounter();
    ASSERT_TRUE(ApplyRegionAction(*info, 1, kBookmarkGotoEnd, false, {}).applied);
    qvx::common::LogEvent a, b;
    info->GetSyncEvents(a, b);
    // Both events belong to one jump, so the counter rises by one and not by two.
    EXPECT_EQ(info->SyncCounter(), sync + 1);
    EXPECT_EQ(a.Timestamp(), 99000u);
    EXPECT_EQ(b.Timestamp(), 99000u);
    EXPECT_EQ(a.Type(), 2);
    // The next jump overwrites the same pair of events, so a reader gets only the latest target.
    ApplyRegionAction(*info, 1, kBookmarkGotoStart, false, {});
    info->GetSyncEvents(a, b);
    EXPECT_EQ(a.Timestamp(), 1500u);
}

// Hidden stores the position and AfterShow gives it back with y reduced by 27, as in 150 - 27 =
// 123. The result may be negative, and an empty result means that the dialog is not moved.
TEST(ReshowPlacement, OnlyGnomeAndOnlyAfterAHideIsTheDialogPutBack)
{
    using Position = ReshowPlacement::Position;
    struct Case {
        const char* desktop;
        std::optional<Position> hiddenAt;
        std::optional<Position> expected;
    };
    const Case cases[] = {
        // The first show: no place to go back to (not (0, -27)).
        {"GNOME", std::nullopt, std::nullopt},       {"GNOME", Position{200, 150}, Position{200, 123}},
        {"GNOME", Position{0, 0}, Position{0, -27}}, {"KDE", Position{200, 150}, std::nullopt},
        {"", Position{200, 150}, std::nullopt},
    };
    for (const Case& c : cases) {
        ReshowPlacement placement;
        // Without a call to Hidden there is no stored position, which is different from a stored
        // (0, 0).
        if (c.hiddenAt)
            placement.Hidden(*c.hiddenAt);
        EXPECT_EQ(placement.AfterShow(c.desktop), c.expected) << c.desktop;
    }
    ReshowPlacement placement;
    placement.Hidden({10, 40});
    placement.Hidden({300, 60});
    EXPECT_EQ(placement.AfterShow("GNOME"), (Position{300, 33})) << "the last hide counts";
}
