/*
 * Feeds sequences of read sizes to the rule that sets the wait between two reads and compares the
 * waits, in milliseconds, with lists worked out by hand. AfterRead takes the bytes a read brought,
 * and optionally the number asked for, and returns the pause. The object counts quiet reads from
 * one call to the next, so a sequence depends on its order and needs an object of its own.
 */
#include "device/ReadPace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qvx::device::ReadPace;

namespace {

std::vector<int> Repeat(int value, int times)
{
    return std::vector<int>(static_cast<size_t>(times), value);
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

TEST(ReadPace, AQuietLineIsReadLessOftenAndTheFirstByteBringsTheQuickPaceBack)
{
    constexpr int quick = ReadPace::kQuickEmptyReads;
    struct Case {
        const char* name;
        std::vector<int> reads; // bytes each read brought
        std::vector<int> pauses; // the wait after each
    };
    const Case cases[] = {
        {"a stream is read again at once", {510, 8160, 1}, {0, 0, 0}},
        {"a short quiet keeps the quick pace", Join({{100}, Repeat(0, quick)}), Join({{0}, Repeat(1, quick)})},
        {"a longer quiet grows to the idle pace and stays there", Repeat(0, quick + 6),
         Join({Repeat(1, quick), {2, 4, 8, 16, 16, 16}})},
        {"bytes after a long quiet: read at once, then the quick pace again",
         Join({Repeat(0, quick + 5), {3}, Repeat(0, quick + 1)}),
         Join({Repeat(1, quick), {2, 4, 8, 16, 16}, {0}, Repeat(1, quick), {2}})},
    };
    for (const Case& c : cases) {
        // Both lists are put together by hand, so unequal lengths mean a mistake in the table and
        // end the test here.
        ASSERT_EQ(c.reads.size(), c.pauses.size()) << c.name;
        ReadPace pace;
        std::vector<int> pauses;
        for (int bytes : c.reads)
            pauses.push_back(pace.AfterRead(bytes));
        EXPECT_EQ(pauses, c.pauses) << c.name;
        EXPECT_EQ(pace.Pause(), c.pauses.back()) << c.name;
    }
    EXPECT_EQ(ReadPace::kIdleMs, 16) << "the table's idle pace";
}

TEST(ReadPace, ALookThatTookAllThereWasWaitsTheQuickPace)
{
    ReadPace pace;
    std::vector<int> pauses;
    // Asked for 4080 bytes each time: full looks again at once, short waits, nothing counts as quiet.
    for (int found : {4080, 4080, 100, 4080, 7, 0, 3})
        pauses.push_back(pace.AfterRead(found, 4080));
    EXPECT_EQ(pauses, (std::vector<int>{0, 0, 1, 0, 1, 1, 1}));
    // The find of 3 bytes ended the quiet, so a full run of kQuickEmptyReads empty reads fits at 1
    // ms before the next one doubles the wait to 2.
    for (int i = 0; i < ReadPace::kQuickEmptyReads; ++i)
        pace.AfterRead(0, 4080);
    EXPECT_EQ(pace.AfterRead(0, 4080), 2) << "the quiet grows as without a size";
    EXPECT_EQ(pace.AfterRead(9, 4080), 1) << "a short find brings the quick pace back";
}

TEST(ReadPace, OtherPacesFollowTheSameRule)
{
    // A poller that looks every 20 ms while busy and every 160 ms at most.
    ReadPace pace(20, 160, 3);
    std::vector<int> pauses;
    // Three empty reads wait 20 ms, then the wait doubles to 40, 80 and 160, its limit. The 2
    // bytes found give 0 and start the three over.
    for (int found : {0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0})
        pauses.push_back(pace.AfterRead(found));
    EXPECT_EQ(pauses, (std::vector<int>{20, 20, 20, 40, 80, 160, 160, 0, 20, 20, 20, 40}));
    EXPECT_EQ(pace.QuickMs(), 20);

    // Nonsense paces are brought into order: at least 1 ms, idle never below quick.
    ReadPace odd(0, -5, -1);
    EXPECT_EQ(odd.AfterRead(0), 1);
    EXPECT_EQ(odd.AfterRead(0), 1);
    EXPECT_EQ(odd.AfterRead(7), 0);
}
