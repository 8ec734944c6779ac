#pragma once

#include <cstdint>

namespace qvx::common {

// Transmission kinds, also the kind index of the parameter records.
enum TransmissionKind : std::int32_t {
    TransmissionUart = 0,
    TransmissionSsi = 1,
    TransmissionManchester = 2,
};

// Asynchronous line: parity 0 none, 1 odd, 2 even, 3 mark, 4 space.
struct UartParameters {
    std::int32_t bitrate = 115200;
    std::int32_t dataBits = 8;
    std::int32_t parity = 0;
    bool invert = false;
    bool revert = false;

    void Reset() { *this = UartParameters(); }
    friend bool operator==(const UartParameters&, const UartParameters&) = default;
};

// Synchronous SSI: delay 1 samples the data half a clock later.
struct SsiParameters {
    std::int32_t bitrate = 0;
    std::int32_t bits = 24;
    std::int32_t delay = 0;
    bool doubleTransmission = false;

    void Reset() { *this = SsiParameters(); }
    friend bool operator==(const SsiParameters&, const SsiParameters&) = default;
};

// Manchester: type 0 Manchester I, 1 Manchester II, 2 differential T0, 3 differential T1.
struct ManchesterParameters {
    std::int32_t bitrate = 100000;
    bool msbFirst = true;
    std::int32_t type = 0;

    void Reset() { *this = ManchesterParameters(); }
    friend bool operator==(const ManchesterParameters&, const ManchesterParameters&) = default;
};

} // namespace qvx::common
