/*
 * Drives AnalyzerFinder against scripted devices, from the search through the choice of a model to
 * the firmware download. Each scenario text puts devices on a simulated bus, and a finder searches
 * it or is handed a descriptor. DownloadFirmwareStep is called in a loop for as long as it returns
 * 0; 1 means done and -1 means failed. The tests then compare what the finder reports with what
 * the simulated device received. The expected byte counts follow from the built-in images, whose
 * layout the first test checks.
 */
#include "DeviceTestSupport.h"

#include "device/AnalyzerFinder.h"
#include "device/AnalyzerModels.h"
#include "device/FirmwareImages.h"

#include <gmock/gmock.h>

using namespace qvx::device;

namespace {

TEST(FirmwareImages, PlaceholdersHaveTheLayoutOfTheRealImages)
{
    // Offsets count from the start of the image: dateAt is the first digit of the date, dataAt the
    // first byte after the 'e' length field, and leadingFF the number of 0xFF bytes found there.
    // download is the size from the first 0xFF in the image to its end.
    struct Case {
        FirmwareImage image;
        size_t size, dateAt, dataAt, leadingFF, download;
    };
    const Case cases[] = {
        {StandardFirmwareImage(), 131057, 77, 105, 4, kStandardDownloadSize},
        {PlusFirmwareImage(), 342094, 78, 106, 16, kPlusDownloadSize},
    };
    for (const Case& c : cases) {
        const uint8_t* p = c.image.data;
        ASSERT_EQ(c.image.size, c.size);
        const uint8_t preamble[13] = {0x00, 0x09, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x00, 0x00, 0x01};
        EXPECT_EQ(std::memcmp(p, preamble, 13), 0);
        EXPECT_EQ(p[c.dateAt - 3], 'c');
        EXPECT_THAT(std::string(reinterpret_cast<const char*>(p + c.dateAt), 10),
                    ::testing::MatchesRegex("[0-9]{4}/[0-9]{2}/[0-9]{2}"));
        EXPECT_EQ(p[c.dataAt - 5], 'e');
        for (size_t i = 0; i < c.leadingFF; ++i)
            EXPECT_EQ(p[c.dataAt + i], 0xFF);
        const uint8_t sync[4] = {0xAA, 0x99, 0x55, 0x66};
        EXPECT_EQ(std::memcmp(p + c.dataAt + c.leadingFF, sync, 4), 0);
        // The first 0xFF need not be at dataAt. In the standard image it is at 103, so 131057 -
        // 103 = 130954 bytes are sent; in the plus image it is at 106, so 342094 - 106 = 341988.
        const uint8_t* firstFF = std::find(p, p + c.size, 0xFF);
        EXPECT_EQ(static_cast<size_t>(p + c.size - firstFF), c.download);
        EXPECT_TRUE(IsPlaceholderImage(p, c.size));
    }
    // The standard image's first 0xFF sits inside the 'e' length field (00 01 FF 88).
    const uint8_t* s = StandardFirmwareImage().data;
    // The field reads 0x0001FF88 = 130952, which is 131057 - 105, the size of the data behind it.
    EXPECT_EQ(s[101], 0x00);
    EXPECT_EQ(s[102], 0x01);
    EXPECT_EQ(s[103], 0xFF);
    EXPECT_EQ(s[104], 0x88);
}

TEST(AnalyzerFinder, SearchCases)
{
    test::ScopedScenario scenario(R"(
device "QVX-RS232" ONE00001 empty
device "FT232R USB UART" OTHER001
device "QVX-RS485-PLUS" TWO00002 loaded
)");
    struct Case {
        std::string serial;
        int found;
        std::string selected;
    };
    // An empty serial number counts the analyzers by description, while a given one matches any
    // device that has it. Only a single match gets selected, so two analyzers leave the selected
    // serial number empty.
    const Case cases[] = {
        {"NOSUCH", 0, ""},
        {"OTHER001", 1, "OTHER001"}, // by serial number the description is not tested
        {"", 2, ""}, // two analyzers: nothing selected
        {"TWO00002", 1, "TWO00002"},
    };
    for (const Case& c : cases) {
        AnalyzerFinder finder(nullptr, 0, 0, true);
        finder.SetLogging(true);
        EXPECT_EQ(finder.Search(c.serial), c.found) << c.serial;
        EXPECT_EQ(finder.SelectedDevice().serialNumber, c.selected) << c.serial;
        if (c.serial == "NOSUCH") {
            // MatchesRegex has to match the whole log, so this also shows that nothing is logged
            // after the search line when no device is found.
            EXPECT_THAT(finder.GetLog(),
                        ::testing::MatchesRegex("\n[0-9]+ms\tSearch for VORNIKA analyzer with S/N NOSUCH"));
        }
        if (c.serial.empty()) {
            EXPECT_NE(finder.GetLog().find("Found: FT232R USB UART [S/N:OTHER001]"), std::string::npos);
            EXPECT_EQ(finder.GetLog().find("Found single analyzer"), std::string::npos);
            // The index counts the analyzers found, not the devices on the bus: 0 and 1 are valid,
            // 2 is not, and 1 passes over the FT232R.
            EXPECT_FALSE(finder.SelectDevice(2));
            EXPECT_TRUE(finder.SelectDevice(1));
            EXPECT_EQ(finder.SelectedDevice().description, "QVX-RS485-PLUS");
        }
        if (c.serial == "TWO00002") {
            EXPECT_NE(finder.GetLog().find("Found single analyzer: QVX-RS485-PLUS [S/N:TWO00002]"), std::string::npos);
        }
    }
    AnalyzerFinder quiet(nullptr, 0, 0, true);
    quiet.Search("");
    EXPECT_EQ(quiet.GetLog(), ""); // logging is off until asked for
}

TEST(AnalyzerFinder, CreatesTheModelOfTheDescription)
{
    test::ScopedScenario scenario(R"(
device "QVX-RS232" M0 loaded
device "QVX-B" M1 loaded
device "QVX-RS232-PLUS" M2 loaded
device "QVX-RS485" M3 loaded
device "QVX-RS485-PLUS" M4 loaded
device "Other" M5
)");
    // Pairs of serial number and expected model code. M5 is found by its serial number too, and
    // its unknown description gives code 0 and a warning in the log.
    const std::pair<std::string, int> cases[] = {{"M0", 0}, {"M1", 0}, {"M2", 2}, {"M3", 1}, {"M4", 3}, {"M5", 0}};
    for (auto [serial, code] : cases) {
        AnalyzerFinder finder(nullptr, 0, 0, true);
        finder.SetLogging(true);
        finder.Search(serial);
        // Declared before the analyzer that is given its address, so the port is destroyed after
        // it.
        FtdiPort port;
        auto analyzer = finder.CreateAnalyzer(&port);
        EXPECT_EQ(analyzer->ModelCode(), code) << serial;
        EXPECT_TRUE(port.IsOpen());
        if (serial == "M5") {
            EXPECT_NE(finder.GetLog().find("!This looks like an invalid product name!"), std::string::npos);
        }
    }
    // A device that does not open gives the not-connected model.
    AnalyzerFinder finder(nullptr, 0, 0, true);
    // No device has this serial number; setting the descriptor by hand skips the search. The model
    // code still follows the description, 3 for QVX-RS485-PLUS.
    finder.SetSelectedDevice(DeviceDescriptor("QVX-RS485-PLUS", "QVX00000"));
    FtdiPort port;
    auto offline = finder.CreateAnalyzer(&port);
    EXPECT_NE(dynamic_cast<QvxNull*>(offline.get()), nullptr);
    EXPECT_EQ(offline->ModelCode(), 3);
}

TEST(AnalyzerFinder, FirmwareVersionReadsTheImageTheModelDownloads)
{
    test::ScopedScenario scenario("device \"QVX-B\" B0000001 empty\n");
    const std::string standardDate(reinterpret_cast<const char*>(StandardFirmwareImage().data + 77), 10);
    const std::string plusDate(reinterpret_cast<const char*>(PlusFirmwareImage().data + 78), 10);
    // With equal dates the checks below could not tell the two images apart.
    ASSERT_NE(standardDate, plusDate);
    AnalyzerFinder finder(nullptr, 0, 0, true);
    ASSERT_EQ(finder.Search(""), 1);
    EXPECT_EQ(finder.FirmwareVersion(), standardDate); // "QVX-B" downloads the standard image
    int percent = 0;
    while (finder.DownloadFirmwareStep(percent) == 0) {
    }
    EXPECT_EQ(finder.FirmwareVersion(), standardDate);
    AnalyzerFinder plus(nullptr, 0, 0, true);
    plus.SetSelectedDevice(DeviceDescriptor("QVX-RS232-PLUS", "X"));
    EXPECT_EQ(plus.FirmwareVersion(), plusDate);
    // Ten bytes cannot reach a date field, which starts at 77 in the standard image, so the
    // version is empty.
    const uint8_t tiny[10] = {0xFF};
    AnalyzerFinder given(tiny, sizeof tiny, 0, true);
    EXPECT_EQ(given.FirmwareVersion(), "");
}

// Expected course of one download. steps counts the calls of DownloadFirmwareStep including the
// last one, which returns 1, and lastBlock is what remains for that call after steps - 1 blocks of
// 4096 bytes. For the standard image 31 * 4096 = 126976, and 130954 - 126976 = 3978.
struct DownloadCase {
    std::string description;
    int steps;
    size_t lastBlock;
    uint64_t bytes;
};

class FirmwareDownload : public ::testing::TestWithParam<DownloadCase> {};

TEST_P(FirmwareDownload, ProceedsInBlocksAndLoadsTheAnalyzer)
{
    const DownloadCase& c = GetParam();
    test::ScopedScenario scenario("device \"" + c.description + "\" FW000001 empty\n");
    AnalyzerFinder finder(nullptr, 0, 0, true);
    finder.SetLogging(true);
    ASSERT_EQ(finder.Search(""), 1);
    EXPECT_FALSE(finder.CheckFirmwareState());
    EXPECT_NE(finder.GetLog().find("Firmware not loaded"), std::string::npos);
    // Given a null image, the finder falls back on the built-in one, which carries the placeholder
    // mark.
    EXPECT_TRUE(finder.UsesPlaceholderImage());

    std::vector<int> percents;
    int percent = 0, result = 0, calls = 0;
    while ((result = finder.DownloadFirmwareStep(percent)) == 0) {
        percents.push_back(percent);
        // Nothing else ends the loop if the step keeps returning 0, so the calls are capped, well
        // above the 84 steps of the larger image.
        ASSERT_LT(++calls, 200);
    }
    // Adds the final call, which returned 1 and so never reached the loop body.
    ++calls;
    EXPECT_EQ(result, 1);
    EXPECT_EQ(percent, 100);
    EXPECT_EQ(calls, c.steps);
    // Percentages are rounded down: the first block of the standard image gives 409600 / 130954 =
    // 3 and the 31st gives 96, so 100 appears only with the last call.
    for (size_t i = 0; i < percents.size(); ++i)
        EXPECT_EQ(percents[i], static_cast<int>((i + 1) * 4096 * 100 / c.bytes)) << i;
    EXPECT_EQ(c.bytes - 4096 * (c.steps - 1), c.lastBlock);
    EXPECT_TRUE(scenario.Device().FirmwareLoaded());
    EXPECT_EQ(scenario.Device().FirmwareBytesReceived(), c.bytes);
    EXPECT_FALSE(scenario.Device().IsOpen()); // the download closed its port
    EXPECT_TRUE(finder.CheckFirmwareState());
    EXPECT_TRUE(finder.SetHighSpeedMode());
    EXPECT_EQ(scenario.Device().BitMode(), 0x40);
    // A second download finds nothing left to send.
    EXPECT_EQ(finder.DownloadFirmwareStep(percent), 1);
    EXPECT_EQ(scenario.Device().FirmwareBytesReceived(), c.bytes);
    EXPECT_NE(scenario.LogText().find("FW000001\tfirmware loaded, " + std::to_string(c.bytes) + " bytes"),
              std::string::npos);
}

// The suffixes are told apart by the step count alone. GoogleTest needs unique names within a
// suite, so a third case needs a name of its own here.
INSTANTIATE_TEST_SUITE_P(Images, FirmwareDownload,
                         ::testing::Values(DownloadCase{"QVX-RS232", 32, 3978, 130954},
                                           DownloadCase{"QVX-RS485-PLUS", 84, 2020, 341988}),
                         [](const auto& info) { return info.param.steps == 32 ? "Standard" : "Plus"; });

TEST(FirmwareDownloadFaults, AStalledAnalyzerFailsInsteadOfHanging)
{
    // The stall at 50000 bytes falls within the 13th block, as 12 * 4096 = 49152. The timeout of
    // 100 ms set below keeps the wait for the -1 short.
    test::ScopedScenario scenario("device \"QVX-RS232\" STALL001 empty stall-download 50000\n");
    AnalyzerFinder finder(nullptr, 0, 0, true);
    finder.SetLogging(true);
    finder.SetStallTimeout(std::chrono::milliseconds(100));
    ASSERT_EQ(finder.Search(""), 1);
    int percent = 0, result = 0, calls = 0;
    while ((result = finder.DownloadFirmwareStep(percent)) == 0)
        ASSERT_LT(++calls, 10000);
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(scenario.Device().IsOpen()); // the failed download closed its port
    EXPECT_FALSE(scenario.Device().FirmwareLoaded());
    EXPECT_NE(finder.GetLog().find("Firmware download stalled"), std::string::npos);
}

TEST(FirmwareDownloadFaults, APlaceholderImageNeverGoesToARealAnalyzer)
{
    // "real-bridge": the simulated device's port reports itself as real.
    test::ScopedScenario scenario("device \"QVX-RS232\" REAL0001 empty real-bridge\n"
                                  "device \"QVX-RS232\" REAL0002 empty real-bridge\n");
    {
        AnalyzerFinder finder(nullptr, 0, 0, true);
        finder.SetLogging(true);
        ASSERT_EQ(finder.Search("REAL0001"), 1);
        ASSERT_TRUE(finder.UsesPlaceholderImage());
        int percent = 0;
        EXPECT_EQ(finder.DownloadFirmwareStep(percent), -1);
        // The refusal has to come before any data is sent, so the count must be 0 and not merely
        // below the image size.
        EXPECT_EQ(scenario.Device(0).FirmwareBytesReceived(), 0u);
        EXPECT_FALSE(scenario.Device(0).IsOpen());
        EXPECT_NE(finder.GetLog().find("placeholder"), std::string::npos);
    }
    // The maker's image (here: the placeholder without its mark) goes to it.
    const FirmwareImage builtIn = StandardFirmwareImage();
    std::vector<uint8_t> image(builtIn.data, builtIn.data + builtIn.size);
    const std::string mark = "QVX-PLACEHOLDER-IMAGE";
    auto at = std::search(image.begin(), image.end(), mark.begin(), mark.end());
    // Must end the test if the mark is not found, as std::fill would then write past the end of
    // the vector.
    ASSERT_NE(at, image.end());
    // Overwrites the mark in place, so size and offsets stay as they were. The filler is not 0xFF,
    // so the first 0xFF, where the download starts, does not move.
    std::fill(at, at + static_cast<std::ptrdiff_t>(mark.size()), 0x5A);
    AnalyzerFinder finder(image.data(), image.size(), 0, true);
    ASSERT_EQ(finder.Search("REAL0002"), 1);
    EXPECT_FALSE(finder.UsesPlaceholderImage());
    int percent = 0, result = 0, calls = 0;
    while ((result = finder.DownloadFirmwareStep(percent)) == 0)
        ASSERT_LT(++calls, 200);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(scenario.Device(1).FirmwareLoaded());
}

TEST(FirmwareDownloadFaults, EachFailureSaysWhyAndOnlyTheRefusalNamesTheImage)
{
    test::ScopedScenario scenario("device \"QVX-RS232\" REFUSE01 empty real-bridge\n"
                                  "device \"QVX-RS232\" STALL001 empty stall-download 9000\n"
                                  "device \"QVX-RS232\" DATA0001 empty\n");
    // The rest of the 40 bytes is zero, so the array has no 0xFF at which a download could start.
    const uint8_t headerOnly[40] = {0x00, 0x09, 0x0F, 0xF0};
    struct Case {
        const char* serial;
        const uint8_t* image;
        size_t size;
        DownloadFailure why;
    };
    const Case cases[] = {
        {"REFUSE01", nullptr, 0, DownloadFailure::PlaceholderRefused},
        {"STALL001", nullptr, 0, DownloadFailure::Stalled}, // with the placeholder in use
        {"GONE0001", nullptr, 0, DownloadFailure::CannotOpen},
        {"DATA0001", headerOnly, sizeof headerOnly, DownloadFailure::NoConfigurationData},
    };
    for (const Case& c : cases) {
        AnalyzerFinder finder(c.image, c.size, 0, true);
        // Set by hand because a search would not find GONE0001, which is not in the scenario.
        finder.SetSelectedDevice(DeviceDescriptor("QVX-RS232", c.serial));
        finder.SetStallTimeout(std::chrono::milliseconds(100));
        int percent = 0, result = 0, calls = 0;
        while ((result = finder.DownloadFirmwareStep(percent)) == 0) {
            EXPECT_EQ(finder.LastDownloadFailure(), DownloadFailure::None);
            ASSERT_LT(++calls, 10000) << c.serial;
        }
        EXPECT_EQ(result, -1) << c.serial;
        EXPECT_EQ(finder.LastDownloadFailure(), c.why) << c.serial;
        const std::string text = DownloadFailureText(c.why);
        if (c.why == DownloadFailure::PlaceholderRefused) {
            EXPECT_NE(text.find("firmware image"), std::string::npos) << text;
        } else {
            // rfind with position 0 matches only at the start, so this is a prefix test. The stall
            // case also runs with the placeholder image, yet its text must not mention the image
            // of the maker.
            EXPECT_EQ(text.rfind("Firmware transfer fails", 0), 0u) << text;
            EXPECT_EQ(text.find("image of the maker"), std::string::npos) << text;
        }
    }
    EXPECT_EQ(DownloadFailureText(DownloadFailure::None), "");
}

TEST(FirmwareDownloadFaults, ARetryStartsTheImageAgainFromItsFirstByte)
{
    // The first analyzer stalls part way; the retry goes to the second one,
    // which must get the whole image, not the rest of the first attempt.
    test::ScopedScenario scenario("device \"QVX-RS232\" STALL001 empty stall-download 9000\n"
                                  "device \"QVX-RS232\" GOOD0001 empty\n");
    AnalyzerFinder finder(nullptr, 0, 0, true);
    finder.SetStallTimeout(std::chrono::milliseconds(100));
    ASSERT_EQ(finder.Search(""), 2);
    // The search found two analyzers and so selected none; the test has to choose.
    ASSERT_TRUE(finder.SelectDevice(0));
    int percent = 0, result = 0, calls = 0;
    while ((result = finder.DownloadFirmwareStep(percent)) == 0)
        ASSERT_LT(++calls, 10000);
    ASSERT_EQ(result, -1);
    ASSERT_EQ(finder.LastDownloadFailure(), DownloadFailure::Stalled);

    // One finder serves both attempts, so its download has to go back to the start of the image
    // before the next step. The full count of 130954 bytes on the second device confirms it.
    finder.RestartDownload();
    ASSERT_TRUE(finder.SelectDevice(1));
    calls = 0;
    while ((result = finder.DownloadFirmwareStep(percent)) == 0)
        ASSERT_LT(++calls, 200);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(percent, 100);
    EXPECT_EQ(scenario.Device(1).FirmwareBytesReceived(), 130954u);
    EXPECT_TRUE(scenario.Device(1).FirmwareLoaded());
}

TEST(FirmwareDownloadFaults, NoImageGoesToADeviceThatIsNoAnalyzer)
{
    // -n with the serial number of another FTDI device: the search finds it,
    // the download refuses it before it opens it.
    test::ScopedScenario scenario("device \"FT232R USB UART\" A1B2C3D4\n");
    AnalyzerFinder finder(nullptr, 0, 0, true);
    // A search by serial number does not test the description, so this device counts as found and
    // the check is left to the download.
    ASSERT_EQ(finder.Search("A1B2C3D4"), 1);
    int percent = 0;
    EXPECT_EQ(finder.DownloadFirmwareStep(percent), -1);
    EXPECT_EQ(finder.LastDownloadFailure(), DownloadFailure::NotAnAnalyzer);
    EXPECT_FALSE(scenario.Device().IsOpen());
    EXPECT_EQ(DownloadFailureText(DownloadFailure::NotAnAnalyzer).rfind("Firmware transfer fails", 0), 0u);
}

TEST(FirmwareDownloadFaults, ImagesWithoutDataAndAnalyzersThatDoNotOpen)
{
    test::ScopedScenario scenario("device \"QVX-RS232\" IMG00001 empty\n");
    const uint8_t headerOnly[40] = {0x00, 0x09, 0x0F, 0xF0};
    AnalyzerFinder finder(headerOnly, sizeof headerOnly, 0, true);
    ASSERT_EQ(finder.Search(""), 1);
    int percent = -7;
    EXPECT_EQ(finder.DownloadFirmwareStep(percent), -1);
    // A repeated call must fail again, since a 0 would keep a caller's loop running.
    EXPECT_EQ(finder.DownloadFirmwareStep(percent), -1); // no spinning, no division by zero
    EXPECT_FALSE(finder.UsesPlaceholderImage());

    AnalyzerFinder absent(nullptr, 0, 0, true);
    absent.SetLogging(true);
    absent.SetSelectedDevice(DeviceDescriptor("QVX-RS232", "GONE0001"));
    EXPECT_EQ(absent.DownloadFirmwareStep(percent), -1);
    EXPECT_NE(absent.GetLog().find("Cannot open analyzer QVX-RS232 [S/N:GONE0001]"), std::string::npos);
    EXPECT_FALSE(absent.CheckFirmwareState());
    EXPECT_FALSE(absent.SetHighSpeedMode());
}

} // namespace
