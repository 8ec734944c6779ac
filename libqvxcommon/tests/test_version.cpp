#include "libqvxcommon/core/Version.h"

#include <gtest/gtest.h>

TEST(Version, ShortAndLongForm)
{
    EXPECT_EQ(qvx::common::GetVersionText(), "7.0.12");
    EXPECT_EQ(qvx::common::GetVersionText(true), "7.0.12-2-g99e9863d");
}
