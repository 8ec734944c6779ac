// QvxFrame in this process over the test server when the record file is cut
// short under it: the status bar says so, and the view's own status texts
// do not hide that line until a new record begins.
#include "libqvxcommon/testing/GuiTest.h"
#include "viewer/frame/gui/QvxFrame.h"
#include "viewer/frame/testing/TestServer.h"

#include <gtest/gtest.h>
#include <wx/statusbr.h>
#include <wx/weakref.h>

#include <unistd.h>

#include <fstream>

using namespace qvx::app;
using namespace qvx::guitest;
using qvx::testing::TestServer;
using qvx::testing::TestServerOptions;

namespace {

// A view that writes its own status text at every new-events hook, once
// through the frame and once through its bar, as the views do.
class StatusFrame : public QvxFrame {
public:
    explicit StatusFrame(ViewStartup* startup)
        : QvxFrame(nullptr, wxID_ANY, startup, "status", wxPoint(30, 30), wxSize(420, 160))
    {
        if (!IsAttached())
            return;
        CreateStatusBar(2);
        SetReady();
    }
    void OnNewEvents() override
    {
        ++newEvents;
        SetStatusText("own text", 0);
        GetStatusBar()->SetStatusText("own text", 0);
        GetStatusBar()->SetStatusText("second field", 1);
    }
    void OnSyncSelection(const qvx::common::LogEvent&, const qvx::common::LogEvent&) override {}
    wxString Field(int i) const { return GetStatusBar()->GetStatusText(i); }

    int newEvents = 0;
};

} // namespace

TEST(QvxFrameShrink, TheCutShortLineStaysInTheStatusBarUntilANewRecord)
{
    TestServerOptions options;
    options.capacity = 4096;
    TestServer server(options);
    for (int i = 0; i < 300; ++i)
        server.AppendData(i % 2, static_cast<std::uint16_t>('a' + i % 26), 1000 * (i + 1));
    ViewStartup startup;
    startup.serverPid = static_cast<std::int32_t>(server.Pid());
    auto* frame = new StatusFrame(&startup);
    wxWeakRef<wxWindow> alive(frame);
    ASSERT_TRUE(frame->IsAttached());
    frame->Show();
    ASSERT_TRUE(WaitUntil([&] { return frame->Field(0) == "own text"; }));

    ASSERT_EQ(truncate(server.RecordPath().c_str(), 3072), 0); // 128 events are left
    ASSERT_TRUE(WaitUntil([&] { return frame->Field(0).Contains("cut short"); })) << frame->Field(0);
    const wxString line = frame->Field(0);
    for (int i = 0; i < 3; ++i) {
        const int before = frame->newEvents;
        frame->RequestRefresh();
        ASSERT_TRUE(WaitUntil([&] { return frame->newEvents > before; }));
        EXPECT_EQ(frame->Field(0), line) << "the view's own text does not hide the cut";
        EXPECT_EQ(frame->Field(1), "second field") << "the other fields are the view's";
    }
    SettleWindows();
    CaptureScreen("qvx-frame-cut-short");

    // A new record: the view's texts are its own again.
    server.ResetRecord();
    ASSERT_TRUE(WaitUntil([&] {
        frame->RequestRefresh();
        return frame->Field(0) == "own text";
    })) << frame->Field(0);
    if (alive) {
        frame->Destroy();
        ProcessEvents();
    }
}

TEST(QvxFrameShrink, TheCutShortLineNamesTheFileARecordIsShownFrom)
{
    // A record file opened where it lies: the server's own file is not the one cut.
    TestServerOptions options;
    options.capacity = 4096;
    TestServer server(options);
    const std::string shown = server.Folder() + "/shown record.qvxlog";
    {
        std::ofstream out(shown, std::ios::binary);
        out << std::string(3072 + 300 * sizeof(qvx::common::LogEvent), '\0');
    }
    ASSERT_TRUE(server.Events().OpenInPlace(wxString::FromUTF8(shown), 3072));
    server.Events().SetCount(300);
    ViewStartup startup;
    startup.serverPid = static_cast<std::int32_t>(server.Pid());
    auto* frame = new StatusFrame(&startup);
    wxWeakRef<wxWindow> alive(frame);
    ASSERT_TRUE(frame->IsAttached());
    frame->Show();
    ASSERT_TRUE(WaitUntil([&] { return frame->Field(0) == "own text"; }));

    ASSERT_EQ(truncate(shown.c_str(), 3072 + 128 * sizeof(qvx::common::LogEvent)), 0);
    ASSERT_TRUE(WaitUntil([&] { return frame->Field(0).Contains("cut short"); })) << frame->Field(0);
    EXPECT_TRUE(frame->Field(0).Contains(wxString::FromUTF8(shown))) << frame->Field(0);
    EXPECT_FALSE(frame->Field(0).Contains(wxString::FromUTF8(server.RecordPath()))) << frame->Field(0);
    EXPECT_TRUE(frame->Field(0).Contains("128 events")) << frame->Field(0);
    SettleWindows();
    CaptureScreen("qvx-frame-cut-short-in-place");
    if (alive) {
        frame->Destroy();
        ProcessEvents();
    }
}
