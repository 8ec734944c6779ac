/*
 * Checks that a record header and an event colour table can be built from a SharedType holder
 * instead of from the LogInfo block itself. A writer opens and fills a block under a name, and the
 * consumer gets the holder. An unopened holder is valid input too: the header then takes its
 * defaults and the table yields no colour. The table keeps following its holder after
 * construction, so it may be built before the holder is attached.
 */
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/core/RecordHeader.h"
#include "libqvxcommon/gui/EventColourTable.h"
#include "libqvxcommon/ipc/SharedNames.h"
#include "libqvxcommon/ipc/SharedType.h"
#include "libqvxcommon/testing/GuiTest.h"

#include <gtest/gtest.h>

#include <unistd.h>

using qvx::common::EventColourTable;
using qvx::common::LogEvent;
using qvx::common::LogInfo;
using qvx::common::RecordHeader;
using qvx::common::Region;
using qvx::ipc::SharedType;

namespace {

// The process id keeps test runs at the same time from sharing a block. Within a test, writer and
// reader must use the same name to meet.
wxString UniqueName()
{
    return wxString::Format("qvx-test-holder-%d", static_cast<int>(getpid()));
}

} // namespace

TEST(SharedInfoHolders, RecordHeaderFromAHolderReadsItsBlock)
{
    SharedType<LogInfo> holder(UniqueName(), qvx::ipc::kSharedWriter);
    ASSERT_TRUE(holder.Open());
    // Clears the block first, so that the fields not set below have a known content.
    holder->Clear();
    holder->SetModelCode(3);
    holder->SetConnection(0, 19200, 7, 2);
    holder->SetBusWiring(5);
    holder->SetRecordStartTime(1700000000);

    const RecordHeader fromHolder("7.0.12", holder);
    // The same block, passed directly. Equal texts alone could also come from two headers with
    // defaults, so the bitrate is checked as well: 19200 differs from the default 115200.
    const RecordHeader fromBlock("7.0.12", *holder.Get());
    std::string a, b;
    fromHolder.Write(a);
    fromBlock.Write(b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(fromHolder.Bitrate(), 19200);
    EXPECT_EQ(fromHolder.BusWiring(), 5);

    SharedType<LogInfo> unopened(UniqueName() + "-none", qvx::ipc::kSharedReader);
    const RecordHeader defaults("7.0.12", unopened);
    EXPECT_EQ(defaults.Bitrate(), 115200);
    EXPECT_EQ(defaults.DataLength(), 8);
}

TEST(SharedInfoHolders, ColourTableFromAHolderFollowsItsRegions)
{
    SharedType<LogInfo> holder(UniqueName() + "-colour", qvx::ipc::kSharedWriter);
    ASSERT_TRUE(holder.Open());
    holder->Clear();
    // Built while the block has no region. The region set later is found without an Update of the
    // table.
    EventColourTable table(holder, *wxBLUE);
    LogEvent e;
    e.SetTimestamp(500);
    EXPECT_FALSE(table.ColourForEvent(e, false).IsOk()) << "no region: no colour";

    Region region;
    region.Clear();
    // The event time 500 lies inside the region from 100 to 1000.
    region.Set(100, 1000, 1);
    holder->SetRegion(0, region);
    EXPECT_TRUE(table.ColourForEvent(e, false).IsOk()) << "read live from the block";

    SharedType<LogInfo> unopened(UniqueName() + "-none", qvx::ipc::kSharedReader);
    EventColourTable empty(unopened, *wxBLUE);
    EXPECT_FALSE(empty.ColourForEvent(e, false).IsOk());
}

TEST(SharedInfoHolders, ColourTableFollowsItsHolderThroughLaterOpens)
{
    // A view builds its table before it attaches, and attaches again to a
    // server's new block.
    const wxString name = UniqueName() + "-follow";
    SharedType<LogInfo> holder(name, qvx::ipc::kSharedReader);
    // The holder is not open yet; the table must accept that and give no colour.
    EventColourTable table(holder, *wxBLUE);
    LogEvent e;
    e.SetTimestamp(500);
    EXPECT_FALSE(table.ColourForEvent(e, false).IsOk());

    Region region;
    region.Clear();
    region.Set(100, 1000, 1);
    // Each pass stands for a new server with its own block under the same name. The first sets
    // region 0, the second region 1, so a region 0 still defined in the second pass would come
    // from the old block.
    for (int server = 0; server < 2; ++server) {
        SharedType<LogInfo> block(name, qvx::ipc::kSharedWriter);
        ASSERT_TRUE(block.Open());
        block->Clear();
        block->SetRegion(server, region);
        // Attaches only after the writer has created and filled the block. In the second pass this
        // call moves the holder from the old block to the new one.
        ASSERT_TRUE(holder.Open());
        EXPECT_TRUE(table.ColourForEvent(e, false).IsOk()) << server;
        // The colour above is found without this call; Update runs before the region copies are
        // compared.
        table.Update();
        EXPECT_TRUE(table.RegionCopy(server).IsDefined()) << server;
        EXPECT_FALSE(table.RegionCopy(1 - server).IsDefined()) << "a region of the old block, server " << server;
    }
}
