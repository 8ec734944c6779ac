/*
 * Checks how ItemStream turns the bytes of a Fifo into decoded events and how it recovers when
 * bytes are lost or added. Encode builds an intact byte stream, the tests cut or extend it, and
 * StreamFixture passes it through the Fifo and ItemStream to the RawEventDecoder. Drain collects
 * one short token per decoded item, so most tests compare a single string. An item is 4 bytes
 * long: a start word and a time word of 2 bytes each.
 */
#include "device/ItemStream.h"

#include "device/Fifo.h"
#include "device/ItemCodes.h"
#include "device/RawEventDecoder.h"
#include "device/WordEncoder.h"
#include "libqvxcommon/core/LogEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qvx::common::LogEvent;
using qvx::device::ItemStream;
using qvx::device::RawEventDecoder;
namespace dev = qvx::device;

namespace {

struct Item {
    std::uint8_t code;
    std::uint8_t data;
};

std::vector<std::uint8_t> Encode(const std::vector<Item>& items)
{
    std::vector<std::uint8_t> bytes;
    std::uint32_t tick = 0;
    for (const Item& i : items) {
        std::uint8_t item[4];
        // tick grows by 10 ahead of each item, so the items carry the times 10, 20, 30 and so on.
        dev::EncodeItem(i.code, i.data, tick += 10, item);
        bytes.insert(bytes.end(), item, item + 4);
    }
    return bytes;
}

std::vector<Item> Characters(int count, int input = 0)
{
    std::vector<Item> items;
    for (int i = 0; i < count; ++i)
        items.push_back({static_cast<std::uint8_t>(input), static_cast<std::uint8_t>('a' + i % 26)});
    return items;
}

// One token per decoded item: the character for data, "v" + valid state for a
// consumed valid-state item, "<type>" for markers, "+" for a carry.
std::string Describe(const LogEvent& event, int result, std::uint64_t carryBefore, std::uint64_t carry,
                     std::uint8_t valid)
{
    if (result == RawEventDecoder::kEvent)
        return std::string(1, static_cast<char>(event.Data()));
    // A carry item shows only in the changed carry value, so this test must come before the type
    // is looked at; otherwise the item would be written as a marker.
    if (carry != carryBefore)
        return "+";
    if (event.Type() == dev::kItemValidState)
        return "v" + std::to_string(valid);
    return "<" + std::to_string(event.Type()) + ">";
}

struct StreamFixture {
    // fifo and decoder must stay above items: members are initialised in the order of their
    // declaration, and items is constructed with both.
    zrb::Fifo fifo{1 << 20};
    RawEventDecoder decoder;
    ItemStream items;

    explicit StreamFixture(std::size_t block = ItemStream::kBlockSize) : items(fifo, decoder, block) {}

    void Put(const std::vector<std::uint8_t>& bytes)
    {
        // On failure ASSERT_EQ leaves only Put, not the test that called it.
        ASSERT_EQ(fifo.Write(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size())),
                  static_cast<int>(bytes.size()));
    }

    // Decodes everything in the fifo.
    std::string Drain()
    {
        std::string out;
        LogEvent event;
        int result = 0;
        // carry outlives the call, so a stream can be drained in parts. before keeps its value
        // from ahead of each item, for Describe to compare.
        std::uint64_t before = carry;
        while (items.Next(event, carry, false, result)) {
            out += Describe(event, result, before, carry, decoder.LastValidState());
            before = carry;
        }
        return out;
    }

    std::uint64_t carry = 0;
};

std::string Letters(int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += static_cast<char>('a' + i % 26);
    return s;
}

TEST(ItemStream, WholeStreamDecodes)
{
    StreamFixture f;
    f.Put(Encode(Characters(1000)));
    EXPECT_EQ(f.Drain(), Letters(1000));
    EXPECT_EQ(f.items.SkippedBytes(), 0u);
    EXPECT_TRUE(f.items.IsEmpty());
}

TEST(ItemStream, ALostWordCostsOnlyItsOwnItem)
{
    // Item 2 of each stream is damaged: its start word or its time word is
    // lost. Whatever kind of item it is, the items after it survive.
    struct Case {
        const char* what;
        Item damaged;
        int lostWord; // 0 start word, 1 time word
        const char* expected;
    };
    const Case cases[] = {
        {"character, start word", {0, 'x'}, 0, "abcd"},
        {"character, time word", {0, 'x'}, 1, "abcd"},
        {"valid state, time word", {dev::kItemValidState, 0x11}, 1, "abcd"},
        {"control carry, time word", {dev::kItemControl, dev::kControlCarry}, 1, "abcd"},
        {"record-state marker, time word", {dev::kItemControl, dev::kControlRecording}, 1, "abcd"},
        {"start-time nibble, time word", {dev::kItemStartNibble, 0x35}, 1, "abcd"},
        {"valid state, start word", {dev::kItemValidState, 0x11}, 0, "abcd"},
    };
    for (const Case& c : cases) {
        StreamFixture f;
        std::vector<Item> items = {{0, 'a'}, {0, 'b'}, c.damaged, {0, 'c'}, {0, 'd'}};
        auto bytes = Encode(items);
        // Items 0 and 1 take 8 bytes, so the start word of item 2 is at 8 and its time word at 10.
        // Erasing two bytes there leaves a lone word that the stream has to get past.
        const std::size_t at = 2 * 4 + 2 * static_cast<std::size_t>(c.lostWord);
        bytes.erase(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + 2);
        f.Put(bytes);
        EXPECT_EQ(f.Drain(), c.expected) << c.what;
        EXPECT_GE(f.items.SkippedBytes(), 1u) << c.what;
    }
}

TEST(ItemStream, WholeControlItemsStillDecode)
{
    StreamFixture f;
    f.Put(Encode({{0, 'a'},
                  {dev::kItemValidState, 0x11},
                  {dev::kItemControl, dev::kControlCarry},
                  {dev::kItemControl, dev::kControlRecording},
                  {dev::kItemStartNibble, 0x35},
                  {0, 'b'}}));
    // 0x11 is 17, hence v17. The carry item gives +, and the recording marker and the start nibble
    // appear with their types, 253 and 252.
    EXPECT_EQ(f.Drain(), "av17+<253><252>b");
    EXPECT_EQ(f.items.SkippedBytes(), 0u);
}

TEST(ItemStream, AStreamOffByOneOrThreeBytesFindsTheWordBoundary)
{
    for (int junk : {1, 2, 3}) {
        StreamFixture f;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(junk), 0x55);
        const auto items = Encode(Characters(8));
        bytes.insert(bytes.end(), items.begin(), items.end());
        f.Put(bytes);
        EXPECT_EQ(f.Drain(), Letters(8)) << junk << " leading bytes";
        // Exactly the leading bytes are skipped, so no byte of the first item is lost with them.
        EXPECT_EQ(f.items.SkippedBytes(), static_cast<std::uint64_t>(junk));
    }
}

TEST(ItemStream, ItemsSplitAcrossFills)
{
    StreamFixture f;
    const auto bytes = Encode(Characters(20));
    std::string got;
    // Three bytes at a time: an item is only decoded once it is whole.
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // 80 bytes in threes make 26 full pieces and a last one of 2, which std::min cuts to size.
        // Bytes of an unfinished item have to stay in the stream from one Drain to the next.
        f.Put(std::vector<std::uint8_t>(bytes.begin() + static_cast<long>(i),
                                        bytes.begin() + static_cast<long>(std::min(i + 3, bytes.size()))));
        got += f.Drain();
    }
    EXPECT_EQ(got, Letters(20));
}

TEST(ItemStream, TakeReadsOnceIntoTheFreeRoomAndKeepsAPartialItem)
{
    // A 10-byte buffer: two whole items and half of the third per take.
    StreamFixture f(10);
    f.Put(Encode(Characters(5)));
    LogEvent event;
    int result = 0;
    std::string got;
    EXPECT_EQ(f.items.Take(), 10u);
    while (f.items.NextBuffered(event, f.carry, false, result))
        got += static_cast<char>(event.Data());
    EXPECT_EQ(got, "ab");
    EXPECT_EQ(f.items.Buffered(), 2u) << "half an item waits for the next take";
    EXPECT_EQ(f.fifo.ReadAvailable(), 10u) << "the rest stays in the fifo";
    // Two bytes still occupy the buffer, so only 8 of its 10 are free. They complete c and bring d
    // and the first half of e; the last Drain fetches the other half from the fifo.
    EXPECT_EQ(f.items.Take(), 8u);
    while (f.items.NextBuffered(event, f.carry, false, result))
        got += static_cast<char>(event.Data());
    EXPECT_EQ(got, "abcd");
    EXPECT_EQ(f.Drain(), "e");
}

TEST(ItemStream, ResyncReportMarksTheFirstStepOfEachRun)
{
    StreamFixture f;
    std::vector<ItemStream::Resync> reports;
    f.items.SetResyncReport([&](const ItemStream::Resync& r) { reports.push_back(r); });
    auto bytes = Encode(Characters(6));
    // The later item is cut first, so item 1 still starts at offset 4 when its turn comes.
    bytes.erase(bytes.begin() + 4 * 4, bytes.begin() + 4 * 4 + 2); // item 4 loses its start word
    bytes.erase(bytes.begin() + 4, bytes.begin() + 6); // item 1 loses its start word
    f.Put(bytes);
    EXPECT_EQ(f.Drain(), "acdf");
    int runs = 0;
    for (const auto& r : reports) {
        EXPECT_LT(r.result, 0);
        // The two cuts leave 24 - 4 = 20 bytes, and each report must count all of them as taken.
        EXPECT_EQ(r.taken, bytes.size());
        runs += r.first ? 1 : 0;
    }
    // One run for each lost word; further steps of the same run do not have first set.
    EXPECT_EQ(runs, 2);
    // Item 1 began at byte 4, so that is where decoding first fails.
    EXPECT_EQ(reports.front().position, 4u);
}

} // namespace
