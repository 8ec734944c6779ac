/*
 * Pins down the 24-byte layout of LogEvent, the two-byte LineState and the sign rule of LineLevel.
 * Where the layout matters, a test fills an event through its setters and compares the bytes
 * CopyTo gives with written-out values; FromBytes goes the other way and plants chosen bits. Byte
 * 7 is shared by the error, the ninth data bit and the flag, so the tests also look for setters
 * that disturb a neighbour.
 */
#include "libqvxcommon/core/LogEvent.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <type_traits>

using qvx::common::LineState;
using qvx::common::LogEvent;

namespace {

std::array<std::uint8_t, 24> RawBytes(const LogEvent& e)
{
    std::array<std::uint8_t, 24> b{};
    e.CopyTo(b.data());
    return b;
}

} // namespace

TEST(LogEvent, IsPlainTwentyFourBytes)
{
    static_assert(std::is_trivially_copyable_v<LogEvent>);
    LogEvent e;
    // A fresh event is all zero bytes, and that state already counts as a valid event of type 0.
    EXPECT_EQ(RawBytes(e), (std::array<std::uint8_t, 24>{}));
    EXPECT_EQ(e.Type(), 0);
    EXPECT_TRUE(e.IsValid());
}

TEST(LogEvent, GoldenBytes)
{
    LogEvent e;
    // The differing bytes make a swapped order visible. Error 2 is binary 10, so of its bits 60
    // and 61 just 61 is set. Data 0x1C3 puts its ninth bit at bit 62 and 0xC3 in byte 11, and the
    // flag is bit 63, which together make byte 7 0xE0.
    e.SetTimestamp(0x0011223344556677ULL);
    e.SetType(1);
    e.SetLogicState(0xA5);
    e.SetValidState(0x5A);
    e.SetData(0x1C3);
    e.SetError(2);
    e.SetTopBit(1);
    e.SetViewIndex(0, 0x01020304);
    e.SetViewIndex(1, 0x05060708);
    e.SetNumber(0x090A0B0C);
    const std::array<std::uint8_t, 24> expected = {
        0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0xE0, // bits 61 (error 2), 62 (data bit 8), 63 (flag)
        0x01, 0xA5, 0x5A, 0xC3, 0x04, 0x03, 0x02, 0x01, 0x08, 0x07, 0x06, 0x05, 0x0C, 0x0B, 0x0A, 0x09,
    };
    EXPECT_EQ(RawBytes(e), expected);
    EXPECT_EQ(LogEvent::FromBytes(expected.data()), e);
}

TEST(LogEvent, SettersChangeOnlyTheirBits)
{
    LogEvent e;
    e.SetData(0x1FF);
    e.SetError(3);
    e.SetTopBit(1);
    // Bit 56 lies outside the 56-bit time, so it is dropped and 12345 comes back; error, data and
    // flag set before must survive.
    e.SetTimestamp((1ULL << 56) | 12345);
    EXPECT_EQ(e.Timestamp(), 12345u);
    EXPECT_EQ(e.Data(), 0x1FF);
    EXPECT_EQ(e.Error(), 3);
    EXPECT_TRUE(e.TopBit());

    // Going from 0x1FF to 0x0FF clears the ninth data bit in byte 7, right beside the error and
    // the flag.
    e.SetData(0x0FF);
    EXPECT_EQ(e.Data(), 0x0FF);
    EXPECT_EQ(e.Error(), 3);
    EXPECT_TRUE(e.TopBit());

    e.SetError(1);
    EXPECT_EQ(e.Error(), 1);
    EXPECT_EQ(e.Timestamp(), 12345u);

    // Bits 56-59 are kept by every setter.
    std::array<std::uint8_t, 24> raw{};
    raw[7] = 0x0F;
    LogEvent kept = LogEvent::FromBytes(raw.data());
    kept.SetTimestamp(1);
    kept.SetData(0x100);
    kept.SetError(0);
    kept.SetTopBit(0);
    EXPECT_EQ(RawBytes(kept)[7] & 0x0F, 0x0F);
}

TEST(LogEvent, ValidityByType)
{
    LogEvent e;
    for (int type : {0, 1, 2, 5, 6, 254}) {
        e.SetType(static_cast<std::uint8_t>(type));
        EXPECT_TRUE(e.IsValid()) << type;
    }
    e.SetType(255);
    EXPECT_FALSE(e.IsValid());
}

TEST(LogEvent, ViewIndexChecksItsRange)
{
    LogEvent e;
    e.SetViewIndex(0, 7);
    e.SetViewIndex(1, 9);
    // The two view indexes lie at bytes 12 and 16, so an unchecked index 2 would put 99 into byte
    // 20, where the event number begins.
    e.SetViewIndex(2, 99);
    e.SetViewIndex(-1, 99);
    EXPECT_EQ(e.ViewIndex(0), 7u);
    EXPECT_EQ(e.ViewIndex(1), 9u);
    EXPECT_EQ(e.ViewIndex(2), 0u);
    EXPECT_EQ(e.ViewIndex(-1), 0u);
    EXPECT_EQ(e.ViewIndex(false), 7u);
    EXPECT_EQ(e.ViewIndex(true), 9u);
    EXPECT_EQ(RawBytes(e)[20], 0); // nothing spilled into the event number
}

TEST(LogEvent, FromOldEvent)
{
    // Old layout: microsecond time, flag in bit 56, packed word at 20-23.
    std::array<std::uint8_t, 24> old{};
    // One microsecond becomes 1000 nanoseconds, and the flag moves from bit 56 to bit 63.
    const std::uint64_t stamp = 1 | (1ULL << 56);
    std::memcpy(old.data(), &stamp, 8);
    old[8] = 1;
    old[9] = 0x11;
    old[10] = 0x22;
    old[11] = 0x41;
    const std::uint32_t a = 17, b = 4;
    std::memcpy(old.data() + 12, &a, 4);
    std::memcpy(old.data() + 16, &b, 4);
    // Bits 29 to 31 hold the two error bits and the ninth data bit. With 0x41 from byte 11 the
    // data becomes 0x141 and the error 3, while the low part stays as event number 5.
    const std::uint32_t packed = (1u << 31) | (1u << 30) | (1u << 29) | 5;
    std::memcpy(old.data() + 20, &packed, 4);

    LogEvent e;
    e.FromOldEvent(LogEvent::FromBytes(old.data()));
    EXPECT_EQ(e.Timestamp(), 1000u);
    EXPECT_TRUE(e.TopBit());
    EXPECT_EQ(e.Type(), 1);
    EXPECT_EQ(e.LogicState(), 0x11);
    EXPECT_EQ(e.ValidState(), 0x22);
    EXPECT_EQ(e.Data(), 0x141);
    EXPECT_EQ(e.Error(), 3);
    EXPECT_EQ(e.ViewIndex(0), 17u);
    EXPECT_EQ(e.ViewIndex(1), 4u);
    EXPECT_EQ(e.Number(), 5u);
    EXPECT_EQ(RawBytes(e)[7] & 0x0F, 0); // bits 56-59 of a zero target stay zero
}

TEST(LogEvent, EqualityIsByteWise)
{
    LogEvent a, b;
    EXPECT_EQ(a, b);
    b.SetNumber(1);
    EXPECT_NE(a, b);
}

TEST(LineState, BytesAndPacking)
{
    static_assert(sizeof(LineState) == 2);
    EXPECT_EQ(LineState(), LineState(0, 0));
    const LineState s(0xF0, 0x0F);
    EXPECT_EQ(s.valid, 0xF0);
    EXPECT_EQ(s.logic, 0x0F);
    // The valid byte goes into the high half: 0xF0 << 8 | 0x0F is 0xF00F.
    EXPECT_EQ(s.Packed(), 0xF00F);
    EXPECT_EQ(LineState::FromPacked(0xF00F), s);
    EXPECT_NE(s, LineState(0x0F, 0xF0));
}

TEST(LineState, LevelOfALineIsZeroWhenNotDrivenElseTheSignOfItsVoltage)
{
    struct Case {
        std::uint8_t valid, logic;
        int line, level;
    };
    const Case cases[] = {
        {0x01, 0x01, 0, -1}, {0x01, 0x00, 0, +1}, {0x00, 0x01, 0, 0}, {0x80, 0x80, 7, -1},
        {0x80, 0x7F, 7, +1}, {0x7F, 0xFF, 7, 0},  {0xFF, 0xFF, 8, 0}, {0xFF, 0xFF, -1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qvx::common::LineLevel(c.valid, c.logic, c.line), c.level) << c.line;
        EXPECT_EQ(qvx::common::LineLevel(LineState(c.valid, c.logic), c.line), c.level) << c.line;
    }
}
