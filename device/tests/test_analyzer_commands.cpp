/*
 * Compares the analyzer classes' command texts, model data, number decoding and transport with
 * fixed expectations. Most tests need no port, because building a text and decoding a number work
 * offline. Numbers from the device arrive as bytes with a position tag in the high nibble and data
 * in the low one, and each analyzer gathers them in its own accumulator. The transport tests
 * instead open a scripted device and compare the commands it received or the answers it gave. The
 * command log is shared by all analyzers, so it must be emptied before a test relies on it.
 */
#include "DeviceTestSupport.h"

#include "device/AnalyzerFinder.h"
#include "device/AnalyzerModels.h"
#include "libqvxcommon/core/ProtocolParameters.h"

#include <climits>
#include <functional>

using namespace qvx::device;

namespace {

// An empty description falls back to the model's own name. For model 4 that name is empty as well,
// so QvxNull stays nameless unless the caller passes a description.
std::unique_ptr<Analyzer> Make(int model, FtdiPort* port = nullptr, const std::string& description = "")
{
    DeviceDescriptor d(description.empty() ? AnalyzerModelName(model) : description, "S1");
    switch (model) {
        case 0: return std::make_unique<QvxRS232>(port, d);
        case 1: return std::make_unique<QvxRS485>(port, d);
        case 2: return std::make_unique<QvxRS232c>(port, d);
        case 3: return std::make_unique<QvxRS485c>(port, d);
        default: return std::make_unique<QvxNull>(port, d);
    }
}

struct TextCase {
    int model; // 4: QvxNull
    std::function<std::string(Analyzer&)> build;
    std::string text;
};

// Standard models send one digit for the number of doublings, then rate × 65536 / 2000000 doubled
// that often and rounded up. 115200 gives 3774.87; three doublings make 30198.99, so 30199 =
// 0x75f7 and the text is 375f7V. A rate of 10 ends at f, the most one digit holds. Plus models
// send the plain rate as eight hex digits.
TEST(AnalyzerModels, CommandTexts)
{
    // The low two bits of the format byte are data bits minus five. Parity 1, 2 and 3 add 0x0c,
    // 0x04 and 0x1c, parity 7 adds nothing, and nine bits add 0x30 to the value for eight.
    // Register values go out top nibble first, each behind a tag character that counts on from '0'
    // for register 0 and from '8' for register 1, running past '9' up to '?'. The event mask keeps
    // its low byte alone.
    const TextCase cases[] = {
        {0, [](Analyzer& a) { return a.BitrateCommand(115200); }, "375f7V"},
        {0, [](Analyzer& a) { return a.BitrateCommand(9600); }, "64ea5V"},
        {0, [](Analyzer& a) { return a.BitrateCommand(300); }, "b4ea5V"},
        {0, [](Analyzer& a) { return a.BitrateCommand(1000000); }, "08000V"},
        {0, [](Analyzer& a) { return a.BitrateCommand(2000000); }, "010000V"},
        {0, [](Analyzer& a) { return a.BitrateCommand(10); }, "f29f2V"},
        {2, [](Analyzer& a) { return a.BitrateCommand(115200); }, "0001c200V"},
        {3, [](Analyzer& a) { return a.BitrateCommand(20000000); }, "01312d00V"},
        {4, [](Analyzer& a) { return a.BitrateCommand(115200); }, ""},
        {0, [](Analyzer& a) { return a.DataFormatCommand(8, 0); }, "03o"},
        {0, [](Analyzer& a) { return a.DataFormatCommand(7, 2); }, "06o"},
        {1, [](Analyzer& a) { return a.DataFormatCommand(8, 1); }, "0fo"},
        {2, [](Analyzer& a) { return a.DataFormatCommand(9, 2); }, "37o"},
        {3, [](Analyzer& a) { return a.DataFormatCommand(5, 3); }, "1co"},
        {0, [](Analyzer& a) { return a.DataFormatCommand(8, 7); }, "03o"},
        {0, [](Analyzer& a) { return a.ModeWordCommand(false, true, true, true, true); }, "28bfhlm"},
        {1, [](Analyzer& a) { return a.ModeWordCommand(true, true, true, true, true); }, "2abfhlm"},
        {2,
         [](Analyzer& a) {
             // With the same arguments a standard model sends 28bf; the plus feature adds bit 14,
             // which turns 28 into 68.
             a.EnablePlusFeature(true);
             return a.ModeWordCommand(false, true, true, true, true);
         },
         "68bfhlm"},
        {3,
         [](Analyzer& a) {
             // With the feature off, a plus model sends the standard top byte 28. Turning off the
             // second, third and fifth arguments takes 0x32 from the low byte, bf to 8d.
             a.EnablePlusFeature(false);
             return a.ModeWordCommand(false, false, false, true, false);
         },
         "288dhlm"},
        {0, [](Analyzer& a) { return a.RegisterValueCommand(0, 1600000000); },
         "0508w1F08w2508w3E08w4108w5008w6008w7008w"},
        {4, [](Analyzer& a) { return a.RegisterValueCommand(1, 0x0000000F); },
         "8008w9008w:008w;008w<008w=008w>008w?F08w"},
        {0, [](Analyzer& a) { return a.EventMaskCommand(0x3A5); }, "a5k"},
        {1, [](Analyzer& a) { return a.AuxIoCommand(1, 3); }, "21S"},
        {1, [](Analyzer& a) { return a.AuxIoCommand(2, 10); }, "B2S"},
        {3, [](Analyzer& a) { return a.AuxIoCommand(1, 14); }, "1S"},
        {0, [](Analyzer& a) { return a.AuxIoCommand(1, 3); }, ""},
        {1, [](Analyzer& a) { return a.WiringCommand(2); }, "10S"},
        {3, [](Analyzer& a) { return a.WiringCommand(3); }, "30S"},
        {2, [](Analyzer& a) { return a.WiringCommand(1); }, ""},
        {1, [](Analyzer& a) { return a.TerminationCommand(0b0101, 0b0011); }, "27S28S09S0AS"},
        {3, [](Analyzer& a) { return a.TerminationCommand(0b0101, 0b0011); }, "37S28S19S0AS"},
        {0, [](Analyzer& a) { return a.TerminationCommand(0b0101, 0b0011); }, ""},
        {3, [](Analyzer& a) { return a.RelayCommand(3); }, "17S18S09S0AS"},
        {1, [](Analyzer& a) { return a.RelayCommand(3); }, ""},
        {0, [](Analyzer& a) { return a.AsyncTransmissionText(115200, 8, 0, false, false); }, "00J375f7V03o"},
        {2, [](Analyzer& a) { return a.AsyncTransmissionText(19200, 8, 2, true, true); }, "a0J00004b00V07o"},
        {0, [](Analyzer& a) { return a.SsiTransmissionText(1000000, 24, 1, true); }, "05J08000Vd8O"},
        {0, [](Analyzer& a) { return a.ManchesterTransmissionText(100000, true, 1); }, "23J36667V"},
        {0, [](Analyzer& a) { return a.ManchesterTransmissionText(100000, false, 0); }, "02J36667V"},
        {0, [](Analyzer&) { return Analyzer::MeterStartCommand(true, true); }, "0830h"},
        {0, [](Analyzer&) { return Analyzer::MeterRestartCommand(true, false); }, "0910h"},
    };
    // The termination rows send one digit per mask bit. On model 3 it is twice the second mask's
    // bit plus the first mask's bit, so 0101 and 0011 give 3, 2, 1, 0 for bits 0 to 3. Model 1
    // uses the second mask alone, hence 2, 2, 0, 0. An empty text means that the model has no such
    // command.
    for (const TextCase& c : cases) {
        // A new analyzer for each row keeps a plus setting from reaching the next row's text.
        auto a = Make(c.model);
        EXPECT_EQ(c.build(*a), c.text) << "model " << c.model;
    }
}

// QvxNull takes its code and bus from the description and falls back to code 0 and RS232 for a
// name like QV. It refuses the plus feature even under a plus name.
TEST(AnalyzerModels, IdentityOfEachModel)
{
    struct Case {
        int model;
        std::string description;
        int code;
        std::string bus;
        bool plus;
    };
    const Case cases[] = {
        {0, "QVX-RS232", 0, "RS232", false},
        {1, "QVX-RS485", 1, "RS485", false},
        {2, "QVX-RS232-PLUS", 2, "RS232", true},
        {3, "QVX-RS485-PLUS", 3, "RS485", true},
        {4, "QVX-RS485-PLUS", 3, "RS485", false},
        {4, "QVX-B", 0, "B", false},
        {4, "QV", 0, "RS232", false},
        {4, "QVX-RS485", 1, "RS485", false},
    };
    for (const Case& c : cases) {
        auto a = Make(c.model, nullptr, c.description);
        EXPECT_EQ(a->ModelCode(), c.code) << c.description;
        EXPECT_EQ(a->BusName(), c.bus) << c.description;
        EXPECT_EQ(a->EnablePlusFeature(true), c.plus) << c.description;
    }
    EXPECT_EQ(AnalyzerModelName(0), "QVX-RS232");
    EXPECT_EQ(AnalyzerModelName(3), "QVX-RS485-PLUS");
    EXPECT_EQ(AnalyzerModelName(4), "");
}

TEST(AnalyzerModelTable, EveryModelAndNothingElse)
{
    struct Expected {
        std::string name;
        int code;
        bool plus;
    };
    const Expected models[] = {{"QVX-RS232", 0, false},
                               {"QVX-RS485", 1, false},
                               {"QVX-RS232-PLUS", 2, true},
                               {"QVX-RS485-PLUS", 3, true},
                               {"QVX-B", 0, false}};
    // Together with the lookups below, the size check makes a row that is added, removed or
    // renamed fail until the expected list follows.
    ASSERT_EQ(AnalyzerModelTable().size(), std::size(models));
    for (const Expected& e : models) {
        const AnalyzerModel* m = FindAnalyzerModel(e.name);
        ASSERT_NE(m, nullptr) << e.name;
        EXPECT_EQ(m->code, e.code) << e.name;
        EXPECT_EQ(m->plus, e.plus) << e.name;
        EXPECT_TRUE(IsAnalyzerDescription(e.name));
        EXPECT_EQ(IsPlusDescription(e.name), e.plus) << e.name;
        // The class the row makes, and the not-connected stand-in, agree with it.
        const DeviceDescriptor d(e.name, "S1");
        auto analyzer = m->create(nullptr, d);
        EXPECT_EQ(analyzer->ModelCode(), e.code) << e.name;
        EXPECT_EQ(analyzer->EnablePlusFeature(true), e.plus) << e.name;
        EXPECT_EQ(QvxNull(nullptr, d).ModelCode(), e.code) << e.name;
        // Asking a standard model for high resolution still yields 1000 ns, so the tick depends on
        // the model as well as on the request.
        EXPECT_EQ(m->TickNs(true), e.plus ? 10u : 1000u) << e.name;
        EXPECT_EQ(m->TickNs(false), 1000u) << e.name;
        EXPECT_EQ(BuiltInFirmwareFor(e.name).size, e.plus ? 342094u : 131057u) << e.name;
    }
    // A lookup takes the whole name exactly: a trailing space, lower case or a longer suffix finds
    // no model.
    for (const std::string other : {"", "QVX-RS232 ", "qvx-rs232", "QVX-RS485-PLUS2", "FT232R USB UART"}) {
        EXPECT_EQ(FindAnalyzerModel(other), nullptr) << other;
        EXPECT_FALSE(IsAnalyzerDescription(other)) << other;
        EXPECT_FALSE(IsPlusDescription(other)) << other;
        EXPECT_EQ(BuiltInFirmwareFor(other).data, StandardFirmwareImage().data) << other;
    }
}

// Standard meters report two counts: tags 0 and 1 hold 0x10 = 16, tags 2 to 9 hold 0x115D = 4445,
// and the result fits 32000000 × 16 / 4445 = 115185.6, rounded. Plus meters send the rate itself
// in tags 0 to 7, here 0x0001C200. Until the last tag arrives the answer is 0.
TEST(AnalyzerMeter, StandardAndPlusDecoding)
{
    auto standard = Make(0);
    const uint8_t sBytes[] = {0x01, 0x10, 0x20, 0x30, 0x40, 0x50, 0x61, 0x71, 0x85, 0x9D};
    for (size_t i = 0; i + 1 < std::size(sBytes); ++i)
        EXPECT_EQ(standard->DecodeMeterValue(sBytes[i]), 0);
    EXPECT_EQ(standard->DecodeMeterValue(0x9D), 115186);
    auto plus = Make(2);
    const uint8_t pBytes[] = {0x00, 0x10, 0x20, 0x31, 0x4C, 0x52, 0x60, 0x70};
    for (size_t i = 0; i + 1 < std::size(pBytes); ++i)
        EXPECT_EQ(plus->DecodeMeterValue(pBytes[i]), 0);
    EXPECT_EQ(plus->DecodeMeterValue(0x70), 115200);
    auto fresh = Make(1);
    for (uint8_t b : {0x25, 0x33, 0x81})
        EXPECT_EQ(fresh->DecodeMeterValue(b), 0);
    // Two analyzers keep their own accumulators.
    auto other = Make(3);
    // Missing nibbles count as zero, so the last one alone gives 5. A shared accumulator would
    // still hold 5 and 3 from tags 2 and 3 and give 0x530005.
    EXPECT_EQ(other->DecodeMeterValue(0x75), 5);
}

TEST(AnalyzerMeter, GarbledStandardCountsGiveTheLargestRate)
{
    // First count 255, second count 1: far above what an int holds.
    auto a = Make(0);
    const uint8_t bytes[] = {0x0F, 0x1F, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
    for (uint8_t b : bytes)
        EXPECT_EQ(a->DecodeMeterValue(b), 0);
    // 32000000 × 255 / 1 is 8160000000, so the result is capped at the largest int.
    EXPECT_EQ(a->DecodeMeterValue(0x91), INT_MAX);
}

TEST(AnalyzerStartTime, CollectsNibblesAndIgnoresOtherTags)
{
    auto a = Make(0);
    const uint8_t bytes[] = {0x05, 0x1F, 0x25, 0x3E, 0x41, 0x50, 0x60, 0x70};
    for (size_t i = 0; i < std::size(bytes); ++i) {
        // Tags 8-15 are no nibbles and change nothing.
        EXPECT_FALSE(a->CollectNibble(static_cast<uint8_t>(0x80 | i)));
        // The nibbles run from the top down: 5, F, 5, E, 1, 0, 0, 0 make 0x5F5E1000 = 1600000000.
        // The one with tag 7 reports completion.
        EXPECT_EQ(a->CollectNibble(bytes[i]), i == 7);
    }
    EXPECT_EQ(a->CollectedValue(), 1600000000u);
    EXPECT_FALSE(a->CollectNibble(0xF3));
    EXPECT_EQ(a->CollectedValue(), 1600000000u);
}

TEST(AnalyzerTransport, SendsLogsAndFailsWithoutPort)
{
    // Taking the log also clears it, which drops what earlier tests left there.
    Analyzer::TakeCommandLog();
    auto offline = Make(0);
    offline->SetVerbose(true);
    EXPECT_FALSE(offline->SendStart()); // no port: false, nothing logged
    EXPECT_FALSE(offline->SetLatencyTimer(16));
    EXPECT_FALSE(offline->SetUsbTransferSize(4096));
    EXPECT_EQ(Analyzer::TakeCommandLog(), "");

    test::ScopedScenario scenario("device \"QVX-RS232\" CMD00001 loaded\n");
    FtdiPort port;
    ASSERT_TRUE(port.Open("CMD00001"));
    {
        // The inner scope ends the analyzer while the port is still open, so its closing commands
        // reach the device before the list is compared.
        QvxRS232 a(&port, port.Descriptor());
        a.SetVerbose(true);
        // An empty command succeeds without sending, which is why the device's list starts at 5w.
        EXPECT_TRUE(a.SendCommand(""));
        EXPECT_TRUE(a.SendStart());
        EXPECT_TRUE(a.SendStop());
        EXPECT_EQ(Analyzer::TakeCommandLog(), "5w6w");
        EXPECT_EQ(Analyzer::TakeCommandLog(), "");
        a.SetVerbose(false);
        EXPECT_TRUE(a.SendMasterMode(true));
        EXPECT_TRUE(a.SendEndDevice(false));
        EXPECT_TRUE(a.SendFlash(true));
        EXPECT_TRUE(a.SendFactoryCircuit());
        EXPECT_TRUE(a.SendCommandText("28BFH"));
        // Default parameters mean 115200 baud, eight data bits and no parity; they arrive as the
        // three commands 00J, 375f7V and 03o.
        EXPECT_TRUE(a.SendTransmission(qvx::common::UartParameters{}));
        EXPECT_FALSE(a.SendTransmission(3, {}, {}, {}));
        EXPECT_TRUE(a.SendAuxIo(1, 3)); // an empty text counts as sent
        EXPECT_EQ(Analyzer::TakeCommandLog(), "");
    }
    // The destructor sent the shutdown mode.
    const std::vector<std::string> expected = {"5w",    "6w",  "1w",     "3w",  "0806R", "2000S",
                                               "28BFH", "00J", "375f7V", "03o", "02w",   "2000h"};
    EXPECT_EQ(scenario.Device().Commands(), expected);
}

TEST(AnalyzerAnswers, StatusAndMemoryTest)
{
    test::ScopedScenario scenario(R"(
device "QVX-RS485" ANS00001 loaded link 2 version 10
device "QVX-RS485" ANS00002 loaded memory-fail
device "QVX-RS485" ANS00003 empty
)");
    struct Case {
        std::string serial;
        bool status;
        int version, link;
        bool memory;
    };
    // ANS00002 shows the scripted defaults, version 10 and link 0, and that a failing memory test
    // leaves the status answer intact.
    const Case cases[] = {
        {"ANS00001", true, 10, 2, true},
        {"ANS00002", true, 10, 0, false},
        {"ANS00003", false, 0, 0, false}, // no firmware: no answers
    };
    for (const Case& c : cases) {
        FtdiPort port;
        ASSERT_TRUE(port.Open(c.serial));
        QvxRS485 a(&port, port.Descriptor());
        int version = -1, link = -1;
        EXPECT_EQ(a.QueryStatus(version, link), c.status) << c.serial;
        if (c.status) {
            EXPECT_EQ(version, c.version);
            EXPECT_EQ(link, c.link);
        }
        EXPECT_EQ(a.TestMemory(), c.memory) << c.serial;
    }
}

} // namespace
