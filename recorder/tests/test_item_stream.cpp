/*
 * Encodes characters into raw items, puts their bytes into a fifo and checks which events
 * ItemStream decodes from it. The focus is on damaged and partial input: after a lost word the
 * stream has to find the next item, and an item split between two writes has to wait for its rest.
 * Next is called until it returns false, and its result tells whether an event came out.
 */
#include "recorder/ItemStream.h"

#include "device/Fifo.h"
#include "device/RawEventDecoder.h"
#include "device/WordEncoder.h"
#include "libqvxcommon/core/LogEvent.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qvx::app;
using qvx::common::LogEvent;
namespace dev = qvx::device;

namespace {

// An item takes four bytes, a start word and a time word of two bytes each. The letters run
// through the alphabet, so a missing item shows as a gap in the text.
std::vector<std::uint8_t> Characters(int count, int input = 0)
{
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < count; ++i) {
        std::uint8_t item[4];
        dev::EncodeItem(static_cast<std::uint8_t>(input), static_cast<std::uint8_t>('a' + i % 26),
                        static_cast<std::uint32_t>(i * 10), item);
        bytes.insert(bytes.end(), item, item + 4);
    }
    return bytes;
}

// Decodes everything in the fifo; the data bytes of the events in order.
std::string Drain(ItemStream& items)
{
    std::string data;
    LogEvent event;
    std::uint64_t carry = 0;
    int result = 0;
    while (items.Next(event, carry, false, result)) {
        // Next can also return true without an event. The event variable then holds nothing new
        // and must not be added.
        if (result == dev::RawEventDecoder::kEvent) {
            data += static_cast<char>(event.Data());
        }
    }
    return data;
}

struct StreamFixture {
    // The order matters: items is constructed from the fifo and the decoder, so both have to exist
    // first.
    zrb::Fifo fifo{1 << 20};
    dev::RawEventDecoder decoder;
    ItemStream items{fifo, decoder, false};

    void Put(const std::vector<std::uint8_t>& bytes)
    {
        // A short write would look like lost data later on, so it is reported here.
        ASSERT_EQ(fifo.Write(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size())),
                  static_cast<int>(bytes.size()));
    }
};

std::string Expected(int count)
{
    std::string s;
    for (int i = 0; i < count; ++i) {
        s += static_cast<char>('a' + i % 26);
    }
    return s;
}

TEST(ItemStream, WholeStreamDecodes)
{
    StreamFixture f;
    f.Put(Characters(1000));
    EXPECT_EQ(Drain(f.items), Expected(1000));
    EXPECT_EQ(f.items.SkippedWords(), 0u);
    EXPECT_TRUE(f.items.IsEmpty());
}

TEST(ItemStream, RealignsAfterALostWord)
{
    struct Case {
        const char* what;
        std::size_t erase; // byte offset of the lost word
        std::string expected;
    };
    // Item 3 loses its start word (its time word then leads) or its time word
    // (the next start word follows a start word): only that item is gone.
    std::string withoutItem3 = Expected(10);
    withoutItem3.erase(3, 1);
    // Item 3 starts at byte 12, so its start word is at 12 and its time word at 14.
    const Case cases[] = {
        {"lost start word", 3 * 4, withoutItem3},
        {"lost time word", 3 * 4 + 2, withoutItem3},
    };
    for (const auto& c : cases) {
        StreamFixture f;
        auto bytes = Characters(10);
        bytes.erase(bytes.begin() + static_cast<long>(c.erase), bytes.begin() + static_cast<long>(c.erase) + 2);
        f.Put(bytes);
        EXPECT_EQ(Drain(f.items), c.expected) << c.what;
        // A lower bound, as the number of words skipped depends on which half of the item is left.
        EXPECT_GE(f.items.SkippedWords(), 1u) << c.what;
    }
}

TEST(ItemStream, ItemsSplitAcrossFills)
{
    StreamFixture f;
    const auto bytes = Characters(20);
    std::string got;
    LogEvent event;
    // Carry lives outside the loop, so its value is kept from one fill to the next.
    std::uint64_t carry = 0;
    int result = 0;
    // Three bytes at a time: an item is only decoded once it is whole.
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::vector<std::uint8_t> part(bytes.begin() + static_cast<long>(i),
                                             bytes.begin() + static_cast<long>(std::min(i + 3, bytes.size())));
        f.Put(part);
        // After the first fill three bytes are there and nothing is decoded. After the second
        // there are six: one item comes out and two bytes wait.
        while (f.items.Next(event, carry, false, result)) {
            got += static_cast<char>(event.Data());
        }
    }
    EXPECT_EQ(got, Expected(20));
}

TEST(ItemStream, DebugModeSaysItResyncs)
{
    zrb::Fifo fifo(1 << 16);
    dev::RawEventDecoder decoder;
    ItemStream items(fifo, decoder, true);
    auto bytes = Characters(4);
    // Removes the start word of the second item, which is why b is missing from the result.
    bytes.erase(bytes.begin() + 4, bytes.begin() + 6);
    fifo.Write(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
    // Capturing has to begin before Drain, which triggers the message.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Drain(items), "acd");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Missing/invalid data! Try to resync"), std::string::npos);
}

} // namespace
