/*
 * Checks the lists the boot dialog offers and the way back from a chosen row to a device. Each
 * BootChoices factory yields display texts plus a count of analyzers; the rows are one heading,
 * then that many analyzers, then offline models. KindOf tells which group a row is in, and has to
 * be asked before AnalyzerIndex or OfflineDevice, which apply to one group each.
 */
#include "server/core/BootChoices.h"

#include <gtest/gtest.h>

using namespace qvx::server;
using qvx::device::DeviceDescriptor;

namespace {

const std::vector<std::string> kOffline = {"Offline QVX-RS232", "Offline QVX-RS485", "Offline QVX-RS232-PLUS",
                                           "Offline QVX-RS485-PLUS"};

// The head is taken by value, so the rows are appended to a copy.
std::vector<std::string> Plus(std::vector<std::string> head, const std::vector<std::string>& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

TEST(BootChoices, EachListStartsWithAHeadingAndMapsItsItemsBack)
{
    const std::vector<DeviceDescriptor> two = {{"QVX-RS232", "QVX12345"}, {"QVX-RS485-PLUS", "QVX54321"}};
    struct Case {
        const char* what;
        BootChoices choices;
        std::vector<std::string> items;
        std::size_t analyzers;
    };
    const Case cases[] = {
        {"two found",
         BootChoices::ForSearch(two),
         {"Select a connected analyzer", "QVX-RS232 S/N:QVX12345", "QVX-RS485-PLUS S/N:QVX54321"},
         2},
        {"none found", BootChoices::ForSearch({}), Plus({"No analyzer found, choose type for offline mode"}, kOffline),
         0},
        {"transfer failed: retry or offline", BootChoices::AfterFailedTransfer(two),
         Plus({"Select a connected analyzer or an offline model", "QVX-RS232 S/N:QVX12345",
               "QVX-RS485-PLUS S/N:QVX54321"},
              kOffline),
         2},
        {"firmware still missing: offline only", BootChoices::AfterUnloadedFirmware(),
         Plus({"Firmware transfer error, choose offline mode"}, kOffline), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.choices.items, c.items);
        EXPECT_EQ(c.choices.analyzers, c.analyzers);
        EXPECT_EQ(c.choices.KindOf(0), BootChoices::Kind::Heading);
        // An index equal to the number of rows counts as a heading, so a selection out of range
        // picks no device.
        EXPECT_EQ(c.choices.KindOf(c.items.size()), BootChoices::Kind::Heading) << "past the end";
        // With two analyzers and four offline models, rows 1 and 2 map to analyzers 0 and 1, and
        // rows 3 to 6 are offline; row 3 is QVX-RS232.
        for (std::size_t i = 1; i < c.items.size(); ++i) {
            if (i <= c.analyzers) {
                EXPECT_EQ(c.choices.KindOf(i), BootChoices::Kind::Analyzer) << i;
                EXPECT_EQ(c.choices.AnalyzerIndex(i), i - 1);
            } else {
                EXPECT_EQ(c.choices.KindOf(i), BootChoices::Kind::Offline) << i;
                const DeviceDescriptor offline = c.choices.OfflineDevice(i);
                EXPECT_EQ("Offline " + offline.description, c.items[i]);
                EXPECT_EQ(offline.serialNumber, "QVX00000");
            }
        }
    }
}

} // namespace
