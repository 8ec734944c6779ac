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
