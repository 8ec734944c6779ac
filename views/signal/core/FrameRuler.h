#pragma once
// The frame ruler: a character frame's bit cells held against a line from
// cursor 1. The frame keeps two settings records: the record's own (read from
// the record information) and the live one that the ruler dialog edits and the
// canvas draws.

#include <cstdint>
#include <string>

namespace qvx::app::signal {

struct FrameRulerSettings {
    std::int32_t transmission = 0; // 0 asynchronous, 1 synchronous, 2 Manchester
    std::int32_t bitRate = 1;
    std::int32_t bitRateMin = 1;
    std::int32_t bitRateMax = 1073741823;
    std::int32_t dataBits = 1;
    std::int32_t dataBitsMin = 1;
    std::int32_t dataBitsMax = 1073741823;
    std::int32_t parity = -1; // 0 none, 1 odd, 2 even, 3 mark, 4 space

    friend bool operator==(const FrameRulerSettings&, const FrameRulerSettings&) = default;
};

inline bool DataBitsEditable(const FrameRulerSettings& s)
{
    return s.transmission != 2;
}
inline bool ParityEditable(const FrameRulerSettings& s)
{
    return s.transmission == 0 && s.dataBits < 9;
}

// The record's settings with their limits: bit rates 1 .. 20,000,000 for the
// analyzer model 3, else 1 .. 1,000,000; data bits 5 .. 9 (asynchronous),
// 5 .. 63 (synchronous), 8 (Manchester, whose bit rates go to 4,000,000).
FrameRulerSettings RecordRulerSettings(std::int32_t transmission, std::int32_t bitRate, std::int32_t dataBits,
                                       std::int32_t parity, std::int32_t modelCode);

// Pixels of one bit: 1e9 / (bit rate x ns per pixel); 1.0 for a bit rate of 0.
double BitWidth(std::int32_t bitRate, std::int64_t timeBase);

// The ruler dialog's edits of the live settings. Min and Max are -3 % and
// +3 % of the record's bit rate, so pressing them again gives the same value.
void RulerToMinimum(FrameRulerSettings& live, const FrameRulerSettings& record);
void RulerToMaximum(FrameRulerSettings& live, const FrameRulerSettings& record);
// New data bits: asynchronous frames of 9 bits have no parity; below 9 the
// record's parity comes back.
void RulerDataBits(FrameRulerSettings& live, const FrameRulerSettings& record, std::int32_t dataBits);
// What the spin fields show: the values within the limits.
std::int32_t ShownBitRate(const FrameRulerSettings& s);
std::int32_t ShownDataBits(const FrameRulerSettings& s);

// "115200 8N1" for an asynchronous record (parity letter from "NOEMS", X for
// another value), else "2000000 Bps, 16 Bits".
std::string LineSettingsText(std::int32_t transmission, std::int32_t bitRate, std::int32_t dataBits,
                             std::int32_t parity);

} // namespace qvx::app::signal
