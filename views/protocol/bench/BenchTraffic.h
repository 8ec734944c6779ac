#pragma once
// The traffic of the protocol benchmarks: Modbus RTU rounds, a request of 8 bytes on A
// (read 7 bytes of registers), 1 ms later the answer of 12 bytes on B, 1.04 ms a byte,
// a round every 40 ms. Every eighth answer has a bad CRC, so a filter for errors keeps
// one telegram in sixteen and removes the rest.

#include "libqvxcommon/core/LogEvent.h"
#include "viewer/lua/Checksum.h"

#include <sys/resource.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <string>

namespace qvx::protocol::bench {

constexpr std::uint32_t kRoundEvents = 20;
constexpr std::uint32_t kRounds = 256; // the rounds repeat

inline const std::array<std::array<std::uint8_t, kRoundEvents>, kRounds>& RoundBytes()
{
    static const auto rounds = [] {
        std::array<std::array<std::uint8_t, kRoundEvents>, kRounds> table{};
        for (std::uint32_t r = 0; r < kRounds; ++r) {
            const auto address = static_cast<char>(1 + r % 247);
            std::string request{address, 3, 0, static_cast<char>(r), 0, 7};
            std::string answer{address, 3, 7};
            for (std::uint32_t k = 0; k < 7; ++k)
                answer.push_back(static_cast<char>(r * 7 + k));
            for (std::string* frame : {&request, &answer}) {
                std::uint16_t crc = qvx::app::Crc16Modbus(*frame);
                if (frame == &answer && r % 8 == 7)
                    crc ^= 0x0101;
                frame->push_back(static_cast<char>(crc & 0xFF));
                frame->push_back(static_cast<char>(crc >> 8));
            }
            const std::string round = request + answer;
            for (std::uint32_t k = 0; k < kRoundEvents; ++k)
                table[r][k] = static_cast<std::uint8_t>(round[k]);
        }
        return table;
    }();
    return rounds;
}

inline qvx::common::LogEvent Traffic(std::uint32_t n)
{
    const std::uint32_t cycle = n % kRoundEvents;
    const std::uint64_t round = n / kRoundEvents;
    qvx::common::LogEvent e;
    e.SetNumber(n);
    e.SetType(cycle < 8 ? qvx::common::EventDataA : qvx::common::EventDataB);
    e.SetData(RoundBytes()[round % kRounds][cycle]);
    e.SetTimestamp(round * 40000000ULL + cycle * 1040000ULL + (cycle >= 8 ? 1000000ULL : 0));
    return e;
}

// The stress line's traffic: both inputs flooded at 20 Mbit/s 8N1, one byte on A and one
// on B every 500 ns, each input a counter of its own; every byte changes the direction.
inline qvx::common::LogEvent Flood(std::uint32_t n)
{
    qvx::common::LogEvent e;
    e.SetNumber(n);
    e.SetType(n % 2 == 0 ? qvx::common::EventDataA : qvx::common::EventDataB);
    const std::uint32_t k = n / 2;
    e.SetData(n % 2 == 0 ? (k & 0xFF) : ((k * 7 + 0x55) & 0xFF));
    e.SetTimestamp(k * 500ULL);
    return e;
}

// The machine's load (the three averages of /proc/loadavg): figures mean little without it.
inline std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

inline long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace qvx::protocol::bench
