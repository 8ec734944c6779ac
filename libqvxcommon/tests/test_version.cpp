/*
 * Pins the version text in its short form, which is also the default, and in its long form with a
 * build suffix.
 */
#include "libqvxcommon/core/Version.h"

#include <gtest/gtest.h>

#include <cctype>

TEST(Version, ShortAndLongForm)
{
    EXPECT_EQ(qvx::common::GetVersionText(), "7.0.12");
    EXPECT_EQ(qvx::common::GetVersionText(true), "7.0.12");
    EXPECT_EQ(qvx::common::GetVersionText(false), "7.0.12-2-g99e9863d");
}

TEST(Version, ShortFormIsAcceptedByHeaderReaders)
{
    const std::string v = qvx::common::GetVersionText(true);
    // Ends the test on a shorter text, which the indexing below would overrun.
    ASSERT_GE(v.size(), 3u);
    EXPECT_TRUE(v[0] >= '2' && v[0] <= '9');
    EXPECT_EQ(v[1], '.');
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(v[2])));
}
