#include "server/core/SyncRelay.h"

#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/testing/EventMaker.h"

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

using namespace qvx::server;
using qvx::common::LogInfo;
using qvx::testsupport::MakeEvent;

namespace {

// One server as the relay sees it: its information block and its relay.
struct Server {
    Server(std::uint32_t pid, const wxString& block) : relay(*info, pid, block)
    {
        info->Clear();
        relay.Open();
    }
    // A view of this server publishes a selection starting at `ns`.
    void ViewPublishes(std::uint64_t ns) { info->SetSyncEvents(MakeEvent(2, ns), MakeEvent(2, ns + 5)); }

    std::unique_ptr<LogInfo> info = std::make_unique<LogInfo>();
    SyncRelay relay;
};

wxString BlockName()
{
    return wxString::Format("qvx-test-sync-%d", static_cast<int>(getpid()));
}

TEST(SyncRelay, ASelectionOfOneServersViewReachesTheOtherServersViews)
{
    Server x(101, BlockName());
    Server y(202, BlockName());
    x.ViewPublishes(123456);
    x.relay.Relay();
    const std::uint32_t gotoX = x.info->GotoCounter();
    y.relay.Relay();
    EXPECT_EQ(y.info->GetGotoTime(), 123456);
    EXPECT_EQ(y.info->GotoCounter(), 1u);
    x.relay.Relay();
    EXPECT_EQ(x.info->GotoCounter(), gotoX) << "a server never takes its own publication back";
    y.relay.Relay();
    EXPECT_EQ(y.info->GotoCounter(), 1u) << "one publication, one goto";
}

TEST(SyncRelay, TheServersThatAreLeftStillMeetWhenTheBlocksCreatorGoes)
{
    auto first = std::make_unique<Server>(101, BlockName()); // creates the block
    Server second(202, BlockName());
    Server third(303, BlockName());
    first.reset(); // its name goes with it
    second.ViewPublishes(777);
    second.relay.Relay(); // finds the name gone: a new block of its own
    third.relay.Relay(); // joins the new block
    second.ViewPublishes(888);
    second.relay.Relay();
    third.relay.Relay();
    EXPECT_EQ(third.info->GetGotoTime(), 888);

    // A server that starts now meets them too.
    Server fourth(404, BlockName());
    fourth.ViewPublishes(999);
    fourth.relay.Relay();
    second.relay.Relay();
    EXPECT_EQ(second.info->GetGotoTime(), 999);
}

} // namespace
