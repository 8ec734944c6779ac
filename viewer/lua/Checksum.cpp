/*
 * Computes CRC-16, CRC-8 and LRC check values over a byte string. The named CRC-16 variants share
 * one table-driven loop, least significant bit first, and differ only in table, start value and
 * final complement; the generic one works bit by bit, since its polynomial is known only at run
 * time. The tables are built at compile time, and no state is kept between calls.
 */
#include "viewer/lua/Checksum.h"

#include <array>

namespace qvx::app {

namespace {

using Table = std::array<std::uint16_t, 256>;

// Table of a reflected CRC-16 for the reflected polynomial.
constexpr Table MakeReflectedTable(std::uint16_t reflectedPoly)
{
    Table table{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t r = static_cast<std::uint16_t>(i);
        // Eight shifts push the whole index byte out; with 0xA001, index 1 ends as 0xC0C1.
        for (int bit = 0; bit < 8; ++bit) {
            r = (r & 1) ? static_cast<std::uint16_t>((r >> 1) ^ reflectedPoly) : static_cast<std::uint16_t>(r >> 1);
        }
        table[i] = r;
    }
    return table;
}

// Each argument is the bit-reversed form of the polynomial in the table's name: 0x8005 reversed is
// 0xA001.
constexpr Table Table8005 = MakeReflectedTable(0xA001);
constexpr Table Table1021 = MakeReflectedTable(0x8408);
constexpr Table Table3D65 = MakeReflectedTable(0xA6BC);

std::uint16_t ReflectedCrc(std::string_view data, std::uint16_t r, const Table& table)
{
    for (unsigned char b : data) {
        r = static_cast<std::uint16_t>((r >> 8) ^ table[(r ^ b) & 0xFF]);
    }
    return r;
}

std::uint8_t Reverse8(std::uint8_t b)
{
    std::uint8_t r = 0;
    for (int i = 0; i < 8; ++i) {
        r = static_cast<std::uint8_t>(r << 1 | ((b >> i) & 1));
    }
    return r;
}

std::uint16_t Reverse16(std::uint16_t v)
{
    // Swapping the two reversed bytes completes the 16-bit mirror: 0x0001 becomes 0x8000.
    return static_cast<std::uint16_t>(Reverse8(static_cast<std::uint8_t>(v & 0xFF)) << 8 |
                                      Reverse8(static_cast<std::uint8_t>(v >> 8)));
}

} // namespace

std::uint16_t Crc16Generic(std::string_view data, const Crc16Parameters& p)
{
    std::uint16_t r = p.xorIn;
    for (unsigned char c : data) {
        const std::uint8_t b = p.reflectIn ? Reverse8(c) : c;
        r = static_cast<std::uint16_t>(r ^ (b << 8));
        for (int bit = 0; bit < 8; ++bit) {
            r = (r & 0x8000) ? static_cast<std::uint16_t>((r << 1) ^ p.poly) : static_cast<std::uint16_t>(r << 1);
        }
    }
    if (p.reflectOut) {
        r = Reverse16(r);
    }
    return static_cast<std::uint16_t>(r ^ p.xorOut);
}

std::uint16_t Crc16Modbus(std::string_view data)
{
    return ReflectedCrc(data, 0xFFFF, Table8005);
}

std::uint16_t Crc16Df1(std::string_view data)
{
    return ReflectedCrc(data, 0, Table8005);
}

std::uint16_t Crc16Kermit(std::string_view data)
{
    return ReflectedCrc(data, 0, Table1021);
}

std::uint16_t Crc16Dnp3(std::string_view data)
{
    // The complement is taken on a promoted int; the cast drops the upper bits.
    return static_cast<std::uint16_t>(~ReflectedCrc(data, 0, Table3D65));
}

std::uint16_t Crc16Bacnet(std::string_view data)
{
    return ReflectedCrc(data, 0xFFFF, Table1021);
}

std::uint8_t Crc8Bacnet(std::string_view data)
{
    unsigned crc = 0xFF;
    for (unsigned char b : data) {
        const unsigned c = (b ^ crc) & 0xFF;
        unsigned d = 0;
        // XORing eight shifted copies replaces a loop over the bits; a first byte of 0x00 turns
        // 0xFF into 0x55.
        for (int shift = 0; shift < 8; ++shift) {
            d ^= c << shift;
        }
        d &= 0xFFFF;
        crc = (d & 0xFE) ^ ((d >> 8) & 1);
    }
    return static_cast<std::uint8_t>(crc);
}

std::uint8_t Lrc(std::string_view data)
{
    unsigned sum = 0;
    for (unsigned char b : data) {
        sum = (sum + b) & 0xFF;
    }
    // Bytes 0x01 0x02 sum to 3 and give 0xFD; the mask turns 256 into 0 for a zero sum.
    return static_cast<std::uint8_t>((256 - sum) & 0xFF);
}

} // namespace qvx::app
