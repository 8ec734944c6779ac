#pragma once
// The checksums of the field buses that scripts verify.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qvx::app {

struct Crc16Parameters {
    std::uint16_t poly = 0xFFFF;
    std::uint16_t xorIn = 0;
    std::uint16_t xorOut = 0;
    bool reflectIn = false;
    bool reflectOut = false;
};

// Bit by bit, most significant bit first, with the chosen parameters.
std::uint16_t Crc16Generic(std::string_view data, const Crc16Parameters& p);

std::uint16_t Crc16Modbus(std::string_view data); // CRC-16/MODBUS
std::uint16_t Crc16Df1(std::string_view data); // CRC-16/ARC
std::uint16_t Crc16Kermit(std::string_view data); // CRC-16/KERMIT
std::uint16_t Crc16Dnp3(std::string_view data); // CRC-16/DNP
std::uint16_t Crc16Bacnet(std::string_view data); // CRC-16/MCRF4XX (BACnet sends its complement)
std::uint8_t Crc8Bacnet(std::string_view data); // BACnet MS/TP header CRC register
std::uint8_t Lrc(std::string_view data); // two's complement of the byte sum

} // namespace qvx::app
