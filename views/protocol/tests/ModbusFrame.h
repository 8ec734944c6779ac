#pragma once
// A Modbus RTU frame for the protocol view's tests: the bytes and their CRC,
// low byte first; a bad CRC on request.

#include "viewer/lua/Checksum.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qvx::protocol::testing {

inline std::string Frame(std::vector<std::uint8_t> bytes, bool goodCrc = true)
{
    std::string s(bytes.begin(), bytes.end());
    std::uint16_t crc = qvx::app::Crc16Modbus(s);
    if (!goodCrc)
        crc ^= 0x0101;
    s.push_back(static_cast<char>(crc & 0xFF));
    s.push_back(static_cast<char>(crc >> 8));
    return s;
}

} // namespace qvx::protocol::testing
