/*
 * Checks the throttle on a search's progress messages: Advance turns an event number and a total
 * into a whole percent and returns true only for a new percent above zero.
 */
#include "viewer/frame/core/FinderReport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qvx::app;

namespace {

TEST(FinderProgress, PostsEachWholePercentOnceAndNeverZero)
{
    struct Case {
        uint64_t count;
        std::vector<uint64_t> numbers;
        std::vector<int> posted;
    };
    // Of 200 events, number 2 is the first to reach 1 percent and 199 gives 99. A count of 0
    // reports 100 instead of dividing.
    const Case cases[] = {
        {200, {0, 1, 2, 3, 4, 198, 199}, {1, 2, 99}},
        {0, {0}, {100}},
        // 42,949,673 x 100 passes 32 bits.
        {100000000, {42949673, 42949674, 99999999}, {42, 99}},
        {1, {0}, {}},
    };
    for (const Case& c : cases) {
        FinderProgress progress;
        std::vector<int> posted;
        for (uint64_t n : c.numbers) {
            int percent = -1;
            if (progress.Advance(n, c.count, percent))
                posted.push_back(percent);
        }
        EXPECT_EQ(posted, c.posted) << "count " << c.count;
    }
    // A full walk over 200 events posts 1..99, 99 times.
    FinderProgress walk;
    int posts = 0, percent = 0;
    for (uint64_t n = 0; n < 200; ++n)
        posts += walk.Advance(n, 200, percent);
    EXPECT_EQ(posts, 99);
    EXPECT_EQ(walk.Last(), 99);
}

} // namespace
