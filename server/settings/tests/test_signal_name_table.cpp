/*
 * Checks the built-in signal name lists through SignalNameTable's shared instance: single names by
 * list and position in short and long form, the entry count per list, and whole lists at once.
 * Positions and lists outside the table must give an empty string rather than fail.
 */
#include "server/settings/SignalNameTable.h"

#include <gtest/gtest.h>

using qvx::app::SignalNameTable;

TEST(SignalNameTable, ShortAndLongForms)
{
    const auto& table = SignalNameTable::Instance();
    struct Case {
        int list, position;
        bool longForm;
        const char* expected;
    };
    const Case cases[] = {
        {0, 0, false, "Sig1"},
        {0, 9, true, "Data B"},
        {1, 1, false, "RxD"},
        {2, 1, false, "TxD"},
        {3, 0, false, "CH1"},
        {3, 0, true, "Signal CH1"},
        {3, 4, true, "disabled"},
        {4, 4, true, "Bus Dir CH1/CH2"},
        {4, 5, false, "BSIG"},
        {6, 9, false, "Bus CH3"},
        {6, 9, true, "Bus CH3 (Masterbus)"},
        {6, 8, true, "Bus Seg CH1+CH2"},
        {7, 4, false, "FRM:A"},
        {7, 7, true, "Databits B"},
        {9, 8, false, "Manchester Bus A"},
        // A text without "|" is its own short and long form.
        {5, 8, true, "Bus CH1"},
        // Nothing behind the end of a list or of the table.
        {1, 10, false, ""},
        {1, -1, false, ""},
        {11, 0, false, ""},
        {12, 0, true, ""},
        {-1, 0, false, ""},
    };
    // EXPECT_EQ carries on after a mismatch, so one run reports each wrong entry with its list and
    // position.
    for (const auto& c : cases)
        EXPECT_EQ(table.GetName(c.list, c.position, c.longForm), c.expected)
            << "list " << c.list << " position " << c.position;
}

TEST(SignalNameTable, EveryListHasTenEntriesButTheLast)
{
    const auto& table = SignalNameTable::Instance();
    for (int list = 0; list <= 10; ++list)
        EXPECT_EQ(table.EntryCount(list), 10) << list;
    EXPECT_EQ(table.EntryCount(11), 0);
    EXPECT_EQ(table.EntryCount(12), 0);

    EXPECT_EQ(table.GetNames(5, false), table.GetNames(3, false));
    EXPECT_EQ(table.GetNames(10, true), table.GetNames(8, true));
    // List 11 has no entries, yet GetNames still returns ten strings, all empty, so indexes 0 to 9
    // stay valid for it too.
    EXPECT_EQ(table.GetNames(11, false), std::vector<std::string>(10));
    EXPECT_EQ(table.GetNames(1, false),
              (std::vector<std::string>{"DCD", "RxD", "TxD", "DTR", "DSR", "RTS", "CTS", "RI", "RxData", "TxData"}));
}
