#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qvx::device::sim {

// The framing of a serial line: what a sender puts on the wire, or what the
// analyzer's receiver expects.
struct LineFraming {
    uint32_t bitRate = 115200;
    int dataBits = 8; // 5..9
    char parity = 'N'; // N, O, E, M, S
    int stopBits = 1; // 1 or 2

    int FrameBits() const { return 1 + dataBits + (parity == 'N' ? 0 : 1) + stopBits; }
    bool operator==(const LineFraming&) const = default;
};

// One unit on the wire of a send.
struct WireUnit {
    enum Kind : uint8_t { Byte, ParityError, FramingError, Break, Idle };
    Kind kind = Byte;
    uint16_t value = 0; // a byte (9 bits with nine-bit framing)
    uint64_t idleNs = 0; // Idle only
};

struct Step {
    enum Kind : uint8_t {
        Send,
        Wait,
        At,
        Lines,
        Valid,
        Cpu,
        LostWord,
        Overrun,
        Unplug,
        ReadError,
        OutsideStop,
        Repeat,
        Flood,
        OverrunEnd // internal: the end of an overrun fault
    };
    Kind kind = Wait;
    int input = 0; // 0 A, 1 B; Flood: bit mask 1 A, 2 B
    bool parallel = false; // Send/Flood with "&": the cursor stays
    uint64_t ns = 0; // Wait, At, Overrun
    uint8_t value = 0; // Lines, Valid
    uint64_t count = 0; // Repeat, Flood; 0 = forever
    std::vector<WireUnit> units; // Send; Cpu bytes as Byte units
    std::vector<Step> body; // Repeat
};

struct DeviceSpec {
    std::string description = "QVX-RS232-PLUS";
    std::string serialNumber = "QVX00001";
    bool firmwareLoaded = true;
    int link = 0; // 0 autonomous, 1 master, 2 slave
    int version = 10;
    bool memoryOk = true;
    bool failUsbParameters = false;
    uint64_t stallDownloadAfter = 0; // 0: never stalls
    bool realBridge = false; // the port reports itself as real and streams in USB packets
    bool openFails = false; // listed on the bus, but every open is refused
    LineFraming line[2];
    bool lineGiven[2] = {false, false};
    bool outsideStart = false;
    uint64_t outsideStartDelayNs = 0;
    uint32_t outsideStartValue = 0;
    // The SSI measurement a meter restart answers with while the analyzer
    // is set to SSI: sixteen tagged nibbles, the top nibble first.
    bool ssiScanGiven = false;
    uint64_t ssiScanWord = 0;
    std::vector<Step> script;
};

struct Scenario {
    bool realTime = false;
    size_t bufferBytes = 4u << 20; // the device's bounded buffer under real-time pacing
    std::vector<DeviceSpec> devices;
};

// Parses a scenario text; on failure returns false with "line N: message".
bool ParseScenario(const std::string& text, Scenario& out, std::string& error);

// The built-in scenarios "demo" and "stress"; "" for other names.
std::string BuiltinScenarioText(const std::string& name);

// "1.5ms" -> 1500000; false for a malformed time.
bool ParseTimeNs(const std::string& text, uint64_t& ns);
// "8E1" and friends.
bool ParseFraming(const std::string& text, LineFraming& framing);

} // namespace qvx::device::sim
