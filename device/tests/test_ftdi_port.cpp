/*
 * Exercises FtdiPort, and at the end the FT_ functions of the device layer, against a simulated
 * bus. A scenario text sets up the devices, FtdiPort lists, finds and opens them, and an analyzer
 * object on an open port starts the stream that Read fetches. Several tests run the same steps on
 * a plain simulated device and on one marked real-bridge, and expect the same data or the same
 * error from both.
 */
#include "DeviceTestSupport.h"

#include "device/AnalyzerModels.h"
#include "device/ftdi/FtdiApi.h"

#include <cstring>

using namespace qvx::device;

namespace {

// The order matters: tests use the first two entries by index and expect FindDevice to return the
// first of the two devices that share TWIN0001. Tests also count on five devices.
const char kBus[] = R"(
device "QVX-RS232" PORT0001 loaded
device "FT232R USB UART" A600XYZ
device "QVX-RS485" TWIN0001 loaded
device "QVX-RS485-PLUS" TWIN0001 loaded
device "QVX-RS232-PLUS" BADUSB01 loaded usb-fail
)";

// Transfers on a port that was never opened return 0, not the -1 of a device error, and the
// setters return false.
TEST(FtdiPort, EveryCallIsSafeOnAPortThatIsNotOpen)
{
    FtdiPort port;
    char buffer[16];
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.IsSimulated());
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 0);
    EXPECT_EQ(port.Write("5w", 2), 0);
    EXPECT_FALSE(port.Close());
    EXPECT_FALSE(port.Purge());
    EXPECT_FALSE(port.SetBitMode(0x40));
    EXPECT_FALSE(port.SetFlowControl(true));
    EXPECT_FALSE(port.SetLatencyTimer(16));
    EXPECT_FALSE(port.SetUsbParameters(4096));
    EXPECT_FALSE(port.CyclePort());
    EXPECT_FALSE(port.SetTimeouts(10, 10));
    std::string text = "x";
    EXPECT_EQ(port.ReadString(text, 4), 0);
    EXPECT_EQ(port.WriteString("5w"), 0);
    EXPECT_TRUE(port.Descriptor().serialNumber.empty());
}

TEST(FtdiPort, ListsFindsAndOpens)
{
    test::ScopedScenario scenario(kBus);
    std::vector<DeviceDescriptor> list;
    EXPECT_EQ(FtdiPort::ListDevices(list, nullptr), 5);
    // The result is the size of the whole list, here 5 + 5, not the number of devices just added.
    EXPECT_EQ(FtdiPort::ListDevices(list, nullptr), 10); // appends, does not clear
    EXPECT_EQ(list[1].description, "FT232R USB UART");

    DeviceDescriptor found("keep", "me", 7, 8);
    EXPECT_FALSE(FtdiPort::FindDevice("NOSUCH", found));
    // A search without a match leaves the caller's descriptor as it was.
    EXPECT_EQ(found.description, "keep");
    ASSERT_TRUE(FtdiPort::FindDevice("TWIN0001", found));
    EXPECT_EQ(found.description, "QVX-RS485"); // the first of two
    EXPECT_FALSE(FtdiPort::FindDevice("twin0001", found)); // case-sensitive

    FtdiPort port;
    EXPECT_FALSE(port.Open("NOSUCH"));
    ASSERT_TRUE(port.Open("PORT0001"));
    EXPECT_TRUE(port.IsSimulated());
    EXPECT_EQ(port.Descriptor().description, "QVX-RS232");
    FtdiPort second;
    EXPECT_FALSE(second.Open("PORT0001")); // open devices cannot be opened twice
    list.clear();
    FtdiPort::ListDevices(list, nullptr);
    ASSERT_EQ(list.size(), 5u); // and stay in the list while open
    // Bit 0 of flags marks a device that is open.
    EXPECT_EQ(list[0].flags & 1, 1u);
    EXPECT_TRUE(port.Close());
    EXPECT_TRUE(second.Open("PORT0001"));
}

TEST(FtdiPort, FailedOpenAfterTheDeviceOpenedClosesItAgain)
{
    test::ScopedScenario scenario(kBus);
    FtdiPort port;
    EXPECT_FALSE(port.Open("BADUSB01"));
    EXPECT_FALSE(port.IsOpen());
    // Asks the simulated device itself, because a port could report closed while the device stays
    // open. Such a device could not be opened again.
    EXPECT_FALSE(scenario.Bus().Find("BADUSB01")->IsOpen());
}

TEST(FtdiPort, SetterRangesAreCheckedBeforeAnyCall)
{
    test::ScopedScenario scenario(kBus);
    FtdiPort port;
    ASSERT_TRUE(port.Open("PORT0001"));
    // Each limit is tried together with its neighbour outside: latency 2 to 255 ms here, USB
    // transfer size 64 to 65535 bytes below.
    const std::pair<int, bool> latency[] = {{1, false}, {2, true}, {255, true}, {256, false}};
    for (auto [ms, ok] : latency)
        EXPECT_EQ(port.SetLatencyTimer(ms), ok) << ms;
    const std::pair<int, bool> usb[] = {{63, false}, {64, true}, {65535, true}, {65536, false}};
    for (auto [bytes, ok] : usb)
        EXPECT_EQ(port.SetUsbParameters(bytes), ok) << bytes;
    EXPECT_TRUE(port.SetBitMode(0x40));
    EXPECT_EQ(scenario.Device().BitMode(), 0x40);
}

TEST(FtdiPort, ReadTakesWhatWaitsAndNeverWaits)
{
    for (const std::string option : {"", "real-bridge"}) {
        test::ScopedScenario scenario("device \"QVX-RS232\" PORT0001 loaded " + option + "\n");
        FtdiPort port;
        ASSERT_TRUE(port.Open("PORT0001"));
        std::vector<char> buffer(8160);
        EXPECT_EQ(port.Read(buffer.data(), 8160), 0) << option;
        std::string queries;
        for (int i = 0; i < 75; ++i)
            queries += "05R";
        ASSERT_EQ(port.WriteString(queries), static_cast<int>(queries.size()));
        EXPECT_EQ(port.Read(buffer.data(), 8160), 300) << option; // 75 four-byte status answers
        EXPECT_EQ(port.Read(buffer.data(), 8160), 0) << option;
        port.WriteString("05R05R");
        // Two answers make 8 bytes: this read takes 5, and the other 3 must wait for the next read
        // instead of being lost.
        EXPECT_EQ(port.Read(buffer.data(), 5), 5) << option;
        EXPECT_EQ(port.Read(buffer.data(), 5), 3) << option;
        port.WriteString("05R");
        EXPECT_EQ(port.Read(buffer.data(), 2), 2) << option; // two bytes taken, two wait
        port.WriteString("05R");
        // Six bytes wait at this point, two from the cut answer and four from the new one; Purge
        // must drop them all.
        EXPECT_TRUE(port.Purge());
        EXPECT_EQ(port.Read(buffer.data(), 8160), 0) << option;
    }
}

TEST(FtdiPort, ADeviceLayerErrorReadsAsAnError)
{
    // "real-bridge": the port reports itself as a real device and its stream
    // takes the real device layer's road (USB packets, transfer ring).
    struct Case {
        const char* option;
        const char* fault;
        bool simulated;
    };
    const Case cases[] = {
        {"", "unplug", true},
        {"", "read-error", true},
        {"real-bridge", "unplug", false},
        {"real-bridge", "read-error", false},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.option) + " " + c.fault;
        test::ScopedScenario scenario(std::string("device \"QVX-RS232\" PLUG0001 loaded ") + c.option +
                                      "\nwait 1ms\nfault " + c.fault + "\n");
        FtdiPort port;
        ASSERT_TRUE(port.Open("PLUG0001")) << what;
        EXPECT_EQ(port.IsSimulated(), c.simulated) << what;
        QvxRS232 analyzer(&port, port.Descriptor());
        analyzer.SendModeWord(false, false, false, true, true);
        analyzer.SendStart();
        std::vector<char> buffer(8160);
        int result = 0;
        // Read gives 0 while nothing waits, so the loop polls until the fault shows as a negative
        // result, for at most 1000 calls.
        for (int i = 0; i < 1000 && result >= 0; ++i)
            result = port.Read(buffer.data(), 8160);
        EXPECT_EQ(result, -1) << what;
        if (std::string(c.fault) == "unplug") {
            // After an unplug a write reports 0 bytes written, while a read reports -1.
            EXPECT_EQ(port.Write("6w", 2), 0) << what;
        }
    }
}

TEST(FtdiPort, ARealBridgeCarriesTheStreamUnchanged)
{
    // Two devices with the same script, one of them behind the real road.
    const std::string script = "line A 115200 8N1\nsend A \"abc\" 00 FF\nflood A 30000\n";
    test::ScopedScenario scenario("device \"QVX-RS232\" SIM00001 loaded\n" + script +
                                  "device \"QVX-RS232\" USB00001 loaded real-bridge\n" + script);
    std::vector<uint8_t> streams[2];
    const char* serials[2] = {"SIM00001", "USB00001"};
    const size_t want = 100000;
    for (int i = 0; i < 2; ++i) {
        FtdiPort port;
        ASSERT_TRUE(port.Open(serials[i]));
        QvxRS232 analyzer(&port, port.Descriptor());
        analyzer.SendModeWord(false, false, false, true, true);
        analyzer.SendStart();
        streams[i] = test::ReadUntil(port, [&](const std::vector<uint8_t>& all) { return all.size() >= want; });
        ASSERT_GE(streams[i].size(), want) << serials[i];
        // The read may run past the wanted size by a different amount for each device, so both
        // streams are cut to one length before they are compared.
        streams[i].resize(want);
    }
    EXPECT_TRUE(streams[0] == streams[1]);
}

TEST(FtdiLayer, NeverWritesMoreNodesThanTheCallerAllocated)
{
    test::ScopedScenario scenario(kBus);
    uint32_t count = 0;
    // D2XX builds its device list in this call and FT_GetDeviceInfoList copies from that list, so
    // this one has to come first.
    ASSERT_EQ(FT_CreateDeviceInfoList(&count), FT_OK);
    ASSERT_EQ(count, 5u);
    // The caller announces room for one node although five devices exist. The second node is a
    // guard filled with 0xAB, and a single changed byte in it reveals a write past the room given.
    FT_DEVICE_LIST_INFO_NODE nodes[2];
    std::memset(&nodes[1], 0xAB, sizeof nodes[1]);
    uint32_t room = 1;
    ASSERT_EQ(FT_GetDeviceInfoList(nodes, &room), FT_OK);
    EXPECT_EQ(room, 1u);
    EXPECT_STREQ(nodes[0].SerialNumber, "PORT0001");
    const auto* tail = reinterpret_cast<const unsigned char*>(&nodes[1]);
    for (size_t i = 0; i < sizeof nodes[1]; ++i)
        ASSERT_EQ(tail[i], 0xAB) << i;
    // A handle that is not open is refused.
    int bogus = 0;
    uint32_t n = 0;
    EXPECT_EQ(FT_GetQueueStatus(&bogus, &n), FT_INVALID_HANDLE);
    EXPECT_EQ(FT_Close(nullptr), FT_INVALID_HANDLE);
}

TEST(FtdiLayer, WithoutAScenarioNothingSimulatedAppears)
{
    qvx::device::sim::RemoveScenario();
    std::vector<DeviceDescriptor> list;
    FtdiPort::ListDevices(list, nullptr);
    // Devices attached to the machine may be listed, so the test does not count entries and looks
    // only for the QVX- prefix of the simulated analyzers.
    for (const auto& d : list)
        EXPECT_NE(d.description.rfind("QVX-", 0), 0u) << d.description;
    FtdiPort port;
    EXPECT_FALSE(port.Open("PORT0001"));
}

} // namespace
