/*
 * Checks LogInfo as a fixed block of 136448 bytes whose fields must stay at known offsets. Block
 * supplies zeroed, aligned memory with a LogInfo constructed in place; the tests write through the
 * setters and read back through raw offsets, through getters, or both. Change counters tie the
 * publishing calls to the readers: a reader keeps the last value it saw, and a query such as
 * HasNewSync reports a difference once and updates that value. The remaining tests cover index
 * bounds, the table that finds events by character count, and what a record reset keeps.
 */
#include "libqvxcommon/core/LogInfo.h"

#include <gtest/gtest.h>
#include <wx/string.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <type_traits>

using qvx::common::LogEvent;
using qvx::common::LogInfo;
using qvx::common::Region;

namespace {

// A zeroed block on the heap (it is too large for the stack of a sanitised test).
struct Block {
    // The eight spare bytes leave room to move the start up to the next multiple of 8. The
    // trailing () zeroes the memory, which the tests rely on as the starting state.
    std::unique_ptr<unsigned char[]> raw{new unsigned char[sizeof(LogInfo) + 8]()};
    // Must be declared after raw, because Aligned() uses raw and members are initialised in order
    // of declaration. LogInfo without parentheses leaves the zeroed bytes as they are.
    LogInfo* info = new (Aligned()) LogInfo;

    unsigned char* Aligned()
    {
        auto p = reinterpret_cast<std::uintptr_t>(raw.get());
        // Rounds up to a multiple of 8: an address ending in 0x5 goes to 0x8, and one ending in
        // 0x8 stays. The shift is at most 7 bytes.
        return reinterpret_cast<unsigned char*>((p + 7) & ~std::uintptr_t{7});
    }
    const unsigned char* At(std::size_t offset) const { return reinterpret_cast<const unsigned char*>(info) + offset; }
    template <typename T>
    T Read(std::size_t offset) const
    {
        T v;
        // memcpy puts no alignment demand on the offset and avoids reading the block through a
        // pointer of another type.
        std::memcpy(&v, At(offset), sizeof v);
        return v;
    }
};

// Builds an event with the two counts the data index works on: entry 0 is the count over all
// characters, entry 1 the count within the event's own type.
LogEvent Character(std::uint8_t type, std::uint32_t all, std::uint32_t own, std::uint32_t number)
{
    LogEvent e;
    e.SetType(type);
    e.SetViewIndex(0, all);
    e.SetViewIndex(1, own);
    e.SetNumber(number);
    return e;
}

} // namespace

TEST(LogInfo, InPlaceConstructionKeepsTheBytes)
{
    static_assert(sizeof(LogInfo) == 136448);
    // Constructing a LogInfo over memory that already holds one must not wipe it, so the
    // constructor has to stay trivial. A default member initialiser would break this.
    static_assert(std::is_trivially_default_constructible_v<LogInfo>);
    auto raw = std::make_unique<unsigned char[]>(sizeof(LogInfo));
    std::memset(raw.get(), 0x3C, sizeof(LogInfo));
    new (raw.get()) LogInfo;
    // Samples 137 places; the odd step of 997 also makes them fall on differing alignments.
    for (std::size_t i = 0; i < sizeof(LogInfo); i += 997)
        ASSERT_EQ(raw[i], 0x3C) << i;
}

TEST(LogInfo, FieldsAtTheirOffsets)
{
    Block b;
    LogInfo& info = *b.info;
    info.IncrementSettingsCounter();
    info.PublishGotoTime(-77);
    info.SetCommand(4);
    info.SetSerialNumber("SN1");
    ASSERT_TRUE(info.SetSignalName(7, "RI"));
    info.SetArrayFileName("/tmp/rec");
    info.SetStartFolder("/work");
    info.SetProgramFolder("/bin");
    info.SetDataFolder("/data");
    info.SetProjectName("p.qvxprj");
    info.SetConnection(1, 9600, 7, 2);
    info.SetEventMask(0x3FF);
    info.SetSocketPort(50001);
    // Larger than INT32_MAX, so a signed field or getter would show up as a negative number.
    info.SetRecordStartTime(4000000000u);
    info.SetStartTimeOffset(-3600);
    info.SetRunTime(123456789012LL);
    info.IncrementTypeCounter(3);
    ASSERT_TRUE(info.SetLatestEventNumber(2, 99));
    info.SetCurrentLineState(0xF0, 0x0F);
    info.SetInitialLineState(0x12, 0x34);
    info.SetModelCode(3);
    info.SetBusWiring(5);
    info.SetAuxIo(1, 11);

    // The settings, goto and command calls above each raise a change counter once, so these three
    // words read 1.
    EXPECT_EQ(b.Read<std::uint32_t>(0), 1u);
    EXPECT_EQ(b.Read<std::uint32_t>(8), 1u);
    EXPECT_EQ(b.Read<std::uint32_t>(12), 1u);
    EXPECT_EQ(b.Read<std::int64_t>(24), -77);
    EXPECT_STREQ(reinterpret_cast<const char*>(b.At(32)), "SN1");
    // Signal names take 512 bytes each from offset 544, so name 7 starts at 4128 and the eight
    // names end at 4640, where the regions begin.
    EXPECT_STREQ(reinterpret_cast<const char*>(b.At(544 + 512 * 7)), "RI");
    EXPECT_STREQ(reinterpret_cast<const char*>(b.At(8928)), "/tmp/rec");
    EXPECT_STREQ(reinterpret_cast<const char*>(b.At(9440)), "/work");
    EXPECT_STREQ(reinterpret_cast<const char*>(b.At(9952)), "/bin");
    EXPECT_STREQ(reinterpret_cast<const char*>(b.At(10464)), "/data");
    EXPECT_STREQ(reinterpret_cast<const char*>(b.At(10976)), "p.qvxprj");
    EXPECT_EQ(b.Read<std::int32_t>(12000), 1);
    EXPECT_EQ(b.Read<std::int32_t>(12004), 9600);
    EXPECT_EQ(b.Read<std::uint16_t>(12008), 7);
    EXPECT_EQ(b.Read<std::uint8_t>(12010), 2);
    EXPECT_EQ(b.Read<std::int32_t>(12012), 0x3FF);
    EXPECT_EQ(b.Read<std::int32_t>(12016), 50001);
    EXPECT_EQ(b.Read<std::uint32_t>(12068), 4000000000u);
    EXPECT_EQ(b.Read<std::int32_t>(12072), -3600);
    EXPECT_EQ(b.Read<std::int64_t>(12080), 123456789012LL);
    // Type counters are four bytes each, so counter 3 lies 12 bytes in; the latest event numbers
    // follow at 16400 with the same spacing.
    EXPECT_EQ(b.Read<std::int32_t>(16384 + 12), 1);
    EXPECT_EQ(b.Read<std::uint32_t>(16400 + 8), 99u);
    // Line states are stored packed with the valid byte high: 0xF0 and 0x0F read as 0xF00F.
    EXPECT_EQ(b.Read<std::uint16_t>(16420), 0xF00F);
    EXPECT_EQ(b.Read<std::uint16_t>(16422), 0x1234);
    EXPECT_EQ(b.Read<std::int32_t>(16424), 4);
    EXPECT_EQ(b.Read<std::int32_t>(16428), 3);
    EXPECT_EQ(b.Read<std::int32_t>(16432), 5);
    EXPECT_EQ(b.Read<std::int32_t>(16440), 11);

    EXPECT_EQ(info.GetRecordStartTime(), 4000000000u);
    // The run time is kept in nanoseconds; the microsecond getter cuts off the last three digits,
    // 012.
    EXPECT_EQ(info.GetRunTimeUs(), 123456789);
    EXPECT_EQ(info.GetLastEventTime(), 123456789012LL);
    EXPECT_EQ(info.GetViewDataCount(3), 1u);
    EXPECT_EQ(info.GetViewLastEvent(2), 99u);
    EXPECT_EQ(info.GetSignalName(7), "RI");
    EXPECT_EQ(info.GetProjectPath(), "p.qvxprj");
}

TEST(LogInfo, SyncEventsAtUnalignedOffsets)
{
    Block b;
    LogInfo& info = *b.info;
    LogEvent e1, e2;
    e1.SetTimestamp(0x1122334455);
    e1.SetNumber(7);
    e2.SetType(255);
    std::uint32_t seen = 0;
    // A reader starting at 0 matches the zeroed counter, so nothing is reported before the first
    // publication.
    EXPECT_FALSE(info.HasNewSync(seen));
    info.SetSyncEvents(e1, e2);
    EXPECT_TRUE(info.HasNewSync(seen));
    EXPECT_EQ(seen, 1u);
    EXPECT_FALSE(info.HasNewSync(seen));

    // 12020 is 4 more than a multiple of 8, so the 64-bit time inside the event is not aligned
    // here. The second event follows 24 bytes later.
    EXPECT_EQ(LogEvent::FromBytes(b.At(12020)), e1);
    EXPECT_EQ(LogEvent::FromBytes(b.At(12044)), e2);
    LogEvent out1, out2;
    info.GetSyncEvents(out1, out2);
    EXPECT_EQ(out1, e1);
    EXPECT_EQ(out2, e2);
}

TEST(LogInfo, EachPublisherLearnsTheCounterOfItsOwnPublication)
{
    Block b;
    LogInfo& info = *b.info;
    LogEvent e;
    std::uint32_t seenByA = 0;
    std::uint32_t seenByB = 0;
    // A publishes, then B before it saw A's publication: B's own number is not
    // its seen value + 1.
    seenByA = info.SetSyncEvents(e, e);
    EXPECT_EQ(seenByA, 1u);
    // B had seen 0, so guessing seen + 1 would give 1, and B would then take its own pair, number
    // 2, for news. The returned counter avoids that.
    seenByB = info.SetSyncEvents(e, e);
    EXPECT_EQ(seenByB, 2u);
    EXPECT_FALSE(info.HasNewSync(seenByB)) << "B never sees its own pair";
    EXPECT_TRUE(info.HasNewSync(seenByA)) << "A sees B's";
}

TEST(LogInfo, IndexedAccessorsStayInsideTheBlock)
{
    Block b;
    LogInfo& info = *b.info;
    // Out-of-range indexes have three outcomes: setters return false, getters by value return an
    // empty string or 0, and Region(), which returns a reference and has no neutral value to give,
    // throws.
    EXPECT_FALSE(info.SetSignalName(8, "x"));
    EXPECT_FALSE(info.SetSignalName(-1, "x"));
    EXPECT_EQ(info.GetSignalName(8), "");
    EXPECT_THROW(info.Region(8), std::out_of_range);
    EXPECT_THROW(info.Region(-1), std::out_of_range);
    Region r{};
    EXPECT_FALSE(info.SetRegion(8, r));
    EXPECT_FALSE(info.IncrementTypeCounter(4));
    EXPECT_FALSE(info.IncrementTypeCounter(-1));
    EXPECT_EQ(info.GetTypeCounter(4), 0);
    EXPECT_FALSE(info.SetLatestEventNumber(4, 1));
    EXPECT_EQ(info.GetLatestEventNumber(-1), 0u);
    // Aux I/O takes the lowest bit of its index.
    info.SetAuxIo(3, 9);
    // Index 3 has its lowest bit set, so it lands in slot 1; index 2 below lands in slot 0.
    EXPECT_EQ(b.Read<std::int32_t>(16440), 9);
    info.SetAuxIo(2, 8);
    EXPECT_EQ(info.GetAuxIo(0), 8);
    EXPECT_EQ(info.GetAuxIo(2), 8);
    EXPECT_EQ(info.GetAuxIo(1), 9);
}

TEST(LogInfo, RegionsAreCopiedWhole)
{
    Block b;
    LogInfo& info = *b.info;
    Region r{};
    r.Set(5, 7, 1);
    ASSERT_TRUE(r.SetName("A"));
    ASSERT_TRUE(info.SetRegion(3, r));
    // Regions are 536 bytes each from offset 4640, so region 3 starts at 6248. Comparing the whole
    // struct also covers the unused part of the name.
    EXPECT_EQ(std::memcmp(b.At(4640 + 536 * 3), &r, sizeof r), 0);
    EXPECT_TRUE(info.Region(3).ContainsVisible(7));
    // Region() gives access to the stored region itself, not a copy: the change is seen by the
    // next call.
    info.Region(3).SetVisible(0);
    EXPECT_FALSE(info.Region(3).ContainsVisible(7));
}

TEST(LogInfo, DataIndex)
{
    Block b;
    LogInfo& info = *b.info;
    // Characters fill the first free cell of their row; other types are not indexed.
    EXPECT_TRUE(info.IndexDataEvent(Character(0, 100000, 100000, 500)));
    EXPECT_TRUE(info.IndexDataEvent(Character(0, 100001, 100001, 501)));
    EXPECT_TRUE(info.IndexDataEvent(Character(1, 250000, 99999, 800)));
    EXPECT_TRUE(info.IndexDataEvent(Character(1, 300000, 999999999, 900)));
    EXPECT_FALSE(info.IndexDataEvent(Character(2, 100000, 100000, 1)));
    // Counts beyond the table never write outside it.
    EXPECT_TRUE(info.IndexDataEvent(Character(0, 4000000000u, 4294967295u, 1000)));
    // The table has 10000 rows of 12 bytes from 16444, so 136444 is the first byte behind it.
    // Events of type 0 and 1 still return true when their counts lie beyond the last row.
    EXPECT_EQ(b.Read<std::uint8_t>(136444), 0);

    struct Case {
        std::uint32_t n;
        int column;
        std::uint32_t expected;
    };
    // 199999 / 100000 is row 1, hence 500, and 999999999 is the last row, 9999. Counts below
    // 100000 read as 0, as do 1000000000, which would be row 10000, and columns outside 0 to 2.
    const Case cases[] = {
        {100000, 0, 500},  {199999, 0, 500},   {150000, 2, 500}, {250000, 2, 800}, {99999, 1, 0}, {999999999, 1, 900},
        {999999999, 2, 0}, {1000000000, 0, 0}, {150000, 3, 0},   {150000, -1, 0},  {5, 3, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(info.DataIndexEntry(c.n, c.column), c.expected) << c.n << " " << c.column;
    EXPECT_EQ(b.Read<std::uint32_t>(16444 + 12 * 9999 + 4), 900u);
}

TEST(LogInfo, ResetRecordInfo)
{
    Block b;
    LogInfo& info = *b.info;
    info.IncrementTypeCounter(0);
    info.IncrementTypeCounter(2);
    info.SetLatestEventNumber(0, 42);
    info.SetRunTime(5);
    info.IndexDataEvent(Character(0, 100000, 100000, 500));
    std::uint32_t seen = 0;
    EXPECT_FALSE(info.InfoChanged(seen));
    info.ResetRecordInfo();
    EXPECT_TRUE(info.InfoChanged(seen));
    EXPECT_EQ(info.RecordResetCounter(), 1u);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(info.GetTypeCounter(k), 0);
    EXPECT_EQ(info.GetRunTime(), 0);
    EXPECT_EQ(info.DataIndexEntry(100000, 0), 0u);
    // The reset clears the type counters, run time and data index, but the latest event numbers
    // survive it.
    EXPECT_EQ(info.GetLatestEventNumber(0), 42u);
}

TEST(LogInfo, ChangeCountersAndCharacterTime)
{
    Block b;
    LogInfo& info = *b.info;
    std::uint32_t settings = 0, gotoSeen = 0, command = 0;
    info.IncrementSettingsCounter();
    info.PublishGotoTime(10);
    info.SetCommand(2);
    EXPECT_TRUE(info.SettingsChanged(settings));
    EXPECT_TRUE(info.GotoChanged(gotoSeen));
    EXPECT_TRUE(info.CommandChanged(command));
    EXPECT_FALSE(info.SettingsChanged(settings));
    EXPECT_EQ(info.GetGotoTime(), 10);
    EXPECT_EQ(info.GetCommand(), 2);

    info.SetConnection(0, 9600, 8, 0);
    // With a first argument of 0 the character takes two framing bits besides its data: 8 + 2 = 10
    // bits. Below, 7 data bits, one for parity and the two framing bits make 10 again, while a
    // first argument of 1 counts the 8 data bits alone.
    EXPECT_DOUBLE_EQ(info.GetCharacterTime(), 10.0 / 9600);
    info.SetConnection(0, 19200, 7, 1);
    EXPECT_DOUBLE_EQ(info.GetCharacterTime(), 10.0 / 19200);
    info.SetConnection(1, 19200, 8, 0);
    EXPECT_DOUBLE_EQ(info.GetCharacterTime(), 8.0 / 19200);
}
