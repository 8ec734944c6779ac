// main() of a headless test program that holds the tests of several files:
// each CTest entry runs the tests of its own file (TestSourceFilter.h).

#include "libqvxcommon/testing/TestSourceFilter.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (!qvx::testsupport::SelectTestsOfSources()) {
        return 1;
    }
    return RUN_ALL_TESTS();
}
