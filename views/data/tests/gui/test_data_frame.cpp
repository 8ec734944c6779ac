// The data view's frame in this process: the dump's cells, auto mode, the
// modes and views, selection, clipboard, goto, inspector and settings.
#include "libqvxcommon/testing/GuiTest.h"
#include "views/data/dump/wxDump.h"
#include "views/data/tests/gui/DataViewFixture.h"

#include <gtest/gtest.h>

using namespace qvx::guitest;
using namespace qvx::dataviewtest;
using qvx::common::LogEvent;
using qvx::testing::TestServer;

TEST(DataFrame, Smoke)
{
    TestServer server;
    for (int i = 0; i < 300; ++i)
        server.AppendData(i % 3 == 0 ? 1 : 0, static_cast<std::uint16_t>(0x20 + i % 96), 1000u * i + 1000);
    AppendGap(server, 0, 400000);
    AppendGap(server, 1, 400001);
    DataFrame frame(server, {"-s", "0"});
    ASSERT_TRUE(frame->IsAttached());
    CaptureScreen("qvx_dump-smoke");
}
