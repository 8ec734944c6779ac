// The table of the eight RS-232 lines.
#include "switch/model/LineLabelTable.h"

#include <gtest/gtest.h>

namespace qvx::app::sw {
namespace {

TEST(LineLabelTable, NamesLabelsAndUseFlags)
{
    // A table of its own, apart from the shared instance, so parts made elsewhere cannot set its
    // flags.
    LineLabelTable table;
    EXPECT_EQ(table.IndexOf("RI"), 7);
    EXPECT_EQ(table.IndexOf("ri"), -1);
    EXPECT_EQ(table.NameAt(2), "RxD");
    // RI at 7 is the last line, so 8 is the first index past the end and gives an empty name.
    EXPECT_EQ(table.NameAt(8), "");
    EXPECT_EQ(table.NameAt(-1), "");
    EXPECT_EQ(table.PinLabel("TxD", false), " [B:2]");
    EXPECT_EQ(table.PinLabel("TxD", true), " [A:2]");
    EXPECT_EQ(table.PinLabel("CTS", false), " [A:7]");
    EXPECT_EQ(table.PinLabel("XYZ", true), "");

    EXPECT_EQ(table.GetAlias("DTR"), "dtr");
    EXPECT_FALSE(table.SetAlias("XYZ", "x"));
    EXPECT_EQ(table.GetAlias("XYZ"), "");
    EXPECT_TRUE(table.SetAlias("DTR", "Ready"));
    EXPECT_EQ(table.GetAlias("DTR"), "Ready");

    EXPECT_TRUE(table.SetUsed("CTS", true, true));
    // Names are matched with their case, so this call fails and marks nothing.
    EXPECT_FALSE(table.SetUsed("cts", true, true));
    EXPECT_EQ(table.FreeNames(true), (std::vector<std::string>{"DCD", "TxD", "RxD", "DSR", "DTR", "RTS", "RI"}));
    EXPECT_EQ(table.FreeNames(false).size(), 8u);

    // Reset clears the use flags and also brings back the default aliases.
    table.Reset();
    EXPECT_EQ(table.FreeNames(true).size(), 8u);
    EXPECT_EQ(table.GetAlias("DTR"), "dtr");
}

} // namespace
} // namespace qvx::app::sw
