/*
 * Feeds four-byte items to the raw event decoder and checks the records, return codes and state
 * that result. A result of 4 means a finished event, 0 an item that updated state or gave a
 * marker, -1 wrong frame bits and -2 an item rejected later. The decoder remembers line states,
 * valid lines and pending error flags between calls, while the caller owns the carry, which counts
 * periods of 8192 ticks. A time is (carry × 8192 + tick) × scale, so items must be decoded in
 * stream order with one carry variable.
 */
#include "device/RawEventDecoder.h"
#include "device/WordEncoder.h"
#include "libqvxcommon/core/LogEvent.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using qvx::common::LogEvent;
using qvx::device::EncodeItem;
using qvx::device::RawEventDecoder;

namespace {

// An error shared by encoder and decoder would cancel out in items made here; the literal byte
// cases cover that.
std::array<uint8_t, 4> Item(uint8_t code, uint8_t data, uint32_t tick13)
{
    std::array<uint8_t, 4> b{};
    EncodeItem(code, data, tick13, b.data());
    return b;
}

struct Literal {
    std::array<uint8_t, 4> bytes;
    uint64_t carry;
    uint64_t scale;
    int result;
    uint8_t type;
    uint16_t data;
    uint64_t time;
};

TEST(RawEventDecoder, LiteralItems)
{
    // The tick is spread over three bytes. In the first item bits 1 and 2 of 0x84 give 2, the low
    // nibble of 0x77 gives 7 and the last byte 8: 2 × 2048 + 7 × 128 + 8 = 5000. In the second,
    // bit 0 of 0x97 is data bit 7 and turns 0x43 into 0xC3, while carry 2 adds 16384 to tick 8191,
    // making 24575.
    const Literal cases[] = {
        {{0x84, 0x41, 0x77, 0x08}, 0, 1000, 4, 0, 0x41, 5000000},
        {{0x97, 0x43, 0x7F, 0x7F}, 2, 1000, 4, 1, 0xC3, 24575000},
        {{0xA0, 0x15, 0x70, 0x64}, 0, 10, 4, 2, 0, 1000},
    };
    for (const Literal& c : cases) {
        RawEventDecoder decoder;
        decoder.SetTimeScale(c.scale);
        LogEvent e;
        uint64_t carry = c.carry;
        EXPECT_EQ(decoder.Decode(c.bytes.data(), e, carry, false), c.result);
        EXPECT_EQ(e.Type(), c.type);
        // A line state item delivers its value through LogicState, so its data field is not
        // compared.
        if (c.type != 2) {
            EXPECT_EQ(e.Data(), c.data);
        }
        EXPECT_EQ(e.Timestamp(), c.time);
    }
}

TEST(RawEventDecoder, LineStateCarriesIntoLaterCharacters)
{
    RawEventDecoder decoder;
    decoder.SetTimeScale(10);
    uint64_t carry = 0;
    LogEvent line;
    const uint8_t lineItem[4] = {0xA0, 0x15, 0x70, 0x64};
    ASSERT_EQ(decoder.Decode(lineItem, line, carry, false), 4);
    EXPECT_EQ(line.LogicState(), 0x15);
    LogEvent ch;
    auto a = Item(0, 'x', 200);
    ASSERT_EQ(decoder.Decode(a.data(), ch, carry, false), 4);
    EXPECT_EQ(ch.LogicState(), 0x15);
}

TEST(RawEventDecoder, MalformedItems)
{
    RawEventDecoder decoder;
    decoder.SetTimeScale(1000);
    uint64_t carry = 0;
    LogEvent e;
    // Type 77 would be overwritten if a rejected item touched the record.
    e.SetType(77);
    const uint8_t noMark[4] = {0x04, 0x41, 0x77, 0x08}; // bit 7 clear
    const uint8_t bit15[4] = {0x84, 0xC1, 0x77, 0x08}; // bit 15 set
    EXPECT_EQ(decoder.Decode(noMark, e, carry, false), -1);
    EXPECT_EQ(decoder.Decode(bit15, e, carry, false), -1);
    EXPECT_EQ(e.Type(), 77); // nothing changed

    // Code 2 without continuation: the state is already taken.
    auto line = Item(2, 0x5A, 10);
    // Clears bits 4 to 6 of the third byte, the continuation mark. The decoder notices this after
    // acting on the code, so -2, unlike -1, can leave state changed.
    line[2] &= 0x8F;
    EXPECT_EQ(decoder.Decode(line.data(), e, carry, false), -2);
    EXPECT_EQ(decoder.LastLogicState(), 0x5A);
    // Code 6 without continuation: the carry is already raised.
    auto gap = Item(6, 3, 10);
    gap[2] &= 0x8F;
    EXPECT_EQ(decoder.Decode(gap.data(), e, carry, false), -2);
    EXPECT_EQ(carry, 3u);
    for (uint8_t code : {7, 10, 11, 15}) {
        auto bad = Item(code, 0, 0);
        EXPECT_EQ(decoder.Decode(bad.data(), e, carry, false), -2) << int(code);
    }
}

TEST(RawEventDecoder, ControlWords)
{
    struct Case {
        uint8_t d;
        uint8_t type; // 0: no marker
        uint16_t data;
        uint64_t carryAfter;
    };
    // 0x20, 0x40 and 0x60 give record states 3, 1 and 2. 0x21 also has bit 0 set, so it raises the
    // carry by one and gives no marker. With bit 7 set, as in 0x91, bit 0 belongs to the value
    // instead and the carry stays.
    const Case cases[] = {
        {0x21, 0, 0, 1}, // the carry bit is tested before the record states
        {0x91, 254, 1, 0}, // link state 1
        {0x8D, 251, 5, 0}, {0x20, 253, 3, 0}, {0x40, 253, 1, 0},
        {0x60, 253, 2, 0}, {0x22, 0, 0, 0}, // flag 1 of input A, nothing reported
    };
    for (const Case& c : cases) {
        RawEventDecoder decoder;
        uint64_t carry = 0;
        LogEvent e;
        auto item = Item(4, c.d, 0);
        EXPECT_EQ(decoder.Decode(item.data(), e, carry, false), 0);
        // Without a marker the type is the item's own code, 4.
        EXPECT_EQ(e.Type(), c.type ? c.type : 4) << std::hex << int(c.d);
        if (c.type) {
            EXPECT_EQ(e.Data(), c.data);
        }
        EXPECT_EQ(carry, c.carryAfter);
    }
}

TEST(RawEventDecoder, ErrorFlagsPerInputAndNineBits)
{
    struct Case {
        uint8_t control;
        uint8_t code;
        bool nineBit;
        int error;
        uint16_t data;
    };
    // Bits 1 and 2 of a control word are A's flags 1 and 2, and bit 4 is B's flag 2. In nine-bit
    // mode flag 2 alone supplies the ninth bit, so 0x55 becomes 0x155, while both flags together
    // still mean a break.
    const Case cases[] = {
        {0x04, 0, true, 0, 0x155}, // flag 2 on A with nine bits: data bit 8
        {0x06, 0, true, 3, 0x55}, // flags 3: break
        {0x04, 0, false, 2, 0x55}, // parity error without nine bits
        {0x02, 0, false, 1, 0x55}, // framing error
        {0x10, 1, true, 0, 0x155}, // input B's flag 2
        {0x04, 1, false, 0, 0x55}, // A's flags do not touch B's character
    };
    for (const Case& c : cases) {
        RawEventDecoder decoder;
        uint64_t carry = 0;
        LogEvent e;
        auto control = Item(4, c.control, 0);
        ASSERT_EQ(decoder.Decode(control.data(), e, carry, c.nineBit), 0);
        auto ch = Item(c.code, 0x55, 5);
        ASSERT_EQ(decoder.Decode(ch.data(), e, carry, c.nineBit), 4);
        EXPECT_EQ(e.Error(), c.error) << std::hex << int(c.control);
        EXPECT_EQ(e.Data(), c.data) << std::hex << int(c.control);
    }
    // A's pending flags wait for A's next character.
    RawEventDecoder decoder;
    uint64_t carry = 0;
    LogEvent e;
    auto control = Item(4, 0x02, 0);
    auto b = Item(1, 1, 1), a = Item(0, 2, 2);
    decoder.Decode(control.data(), e, carry, false);
    // B's character comes first and must neither show A's flag nor use it up.
    decoder.Decode(b.data(), e, carry, false);
    EXPECT_EQ(e.Error(), 0);
    decoder.Decode(a.data(), e, carry, false);
    EXPECT_EQ(e.Error(), 1);
}

TEST(RawEventDecoder, EveryEventCarriesOnlyItsOwnBits)
{
    RawEventDecoder decoder;
    decoder.SetTimeScale(1000);
    uint64_t carry = 0;
    // The caller's record holds stale error, data bit 8 and flag bits.
    LogEvent stale;
    stale.SetError(3);
    stale.SetData(0x1FF);
    stale.SetTopBit(1);
    // These items bring no error, ninth bit or flag, so the decoder has to clear what a reused
    // record still holds.
    for (uint8_t code : {2, 5, 6, 8}) {
        LogEvent e = stale;
        auto item = Item(code, 0x12, 7);
        ASSERT_EQ(decoder.Decode(item.data(), e, carry, false), 4);
        EXPECT_EQ(e.Error(), 0) << int(code);
        EXPECT_EQ(e.Data() & 0x100, 0) << int(code);
        EXPECT_FALSE(e.TopBit()) << int(code);
    }
    LogEvent e = stale;
    auto ch = Item(0, 0x41, 7);
    // Nine-bit mode is on but no flag is pending, so bit 8 must come out clear.
    ASSERT_EQ(decoder.Decode(ch.data(), e, carry, true), 4);
    EXPECT_EQ(e.Error(), 0);
    EXPECT_EQ(e.Data(), 0x41);
    EXPECT_FALSE(e.TopBit());
    // Counts and number stay as the caller set them.
    LogEvent counted;
    counted.SetNumber(42);
    counted.SetViewIndex(0, 7);
    decoder.Decode(ch.data(), counted, carry, false);
    EXPECT_EQ(counted.Number(), 42u);
    EXPECT_EQ(counted.ViewIndex(0), 7u);
}

TEST(RawEventDecoder, StartTimeNibbleAndValidState)
{
    RawEventDecoder decoder;
    uint64_t carry = 0;
    LogEvent e;
    auto nibble = Item(9, 0x3E, 0);
    EXPECT_EQ(decoder.Decode(nibble.data(), e, carry, false), 0);
    EXPECT_EQ(e.Type(), 252);
    EXPECT_EQ(e.Data(), 0x3E);
    auto valid = Item(3, 0x10, 0);
    EXPECT_EQ(decoder.Decode(valid.data(), e, carry, false), 0);
    EXPECT_EQ(decoder.LastValidState(), 0x10);
    // Line 4 valid and high: characters carry the flag.
    auto line = Item(2, 0x10, 1);
    decoder.Decode(line.data(), e, carry, false);
    auto ch = Item(1, 0x20, 2);
    decoder.Decode(ch.data(), e, carry, false);
    EXPECT_EQ(e.ValidState(), 0x10);
    EXPECT_TRUE(e.TopBit());
    // A line state that drops line 4 clears the flag of the next character.
    auto low = Item(2, 0x00, 3);
    decoder.Decode(low.data(), e, carry, false);
    // The same bytes are decoded again with another result, because the flag comes from the
    // remembered line state.
    decoder.Decode(ch.data(), e, carry, false);
    EXPECT_FALSE(e.TopBit());
}

TEST(RawEventDecoder, EncoderRoundTripsEveryTickAndData)
{
    RawEventDecoder decoder;
    decoder.SetTimeScale(1);
    // Steps of 37 and 17 sample 222 ticks up to 8177 and 16 data values from 0 to 255. With carry
    // 5 each time must be 40960 + tick.
    for (uint32_t tick = 0; tick < 8192; tick += 37) {
        for (int d = 0; d < 256; d += 17) {
            uint64_t carry = 5;
            LogEvent e;
            auto item = Item(5, static_cast<uint8_t>(d), tick);
            ASSERT_EQ(decoder.Decode(item.data(), e, carry, false), 4);
            ASSERT_EQ(e.Data(), d);
            ASSERT_EQ(e.Timestamp(), (5u << 13) | tick);
        }
    }
}

} // namespace
