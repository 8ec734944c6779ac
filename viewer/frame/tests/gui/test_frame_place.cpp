// A view's place ("-g") in this process over the test server, under the
// window manager: what it reports as a normal, maximised or minimised window,
// and a place of a caught size.
#include "libqvxcommon/testing/GuiTest.h"
#include "viewer/frame/core/ViewMessages.h"
#include "viewer/frame/gui/QvxFrame.h"
#include "viewer/frame/testing/TestServer.h"

#include <gtest/gtest.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include <unistd.h>

using namespace qvx::app;
using namespace qvx::guitest;
using qvx::common::LogEvent;
using qvx::testing::TestServer;
using qvx::testing::WithCode;

namespace {

const long kPlaceTestPid = static_cast<long>(getpid());

class PlainFrame : public QvxFrame {
public:
    explicit PlainFrame(ViewStartup* startup)
        : QvxFrame(nullptr, wxID_ANY, startup, "place", wxPoint(30, 30), wxSize(360, 160))
    {
        if (!IsAttached())
            return;
        new wxStaticText(this, wxID_ANY, "a view of the record");
        SetReady();
    }
    void OnSyncSelection(const LogEvent&, const LogEvent&) override {}
};

// A shown frame with its own start-up record, destroyed at the end.
struct PlacedView {
    ViewStartup startup;
    PlainFrame* frame;
    wxWeakRef<wxWindow> alive;
    PlacedView(TestServer& server, const wxString& geometry)
    {
        startup.serverPid = static_cast<std::int32_t>(server.Pid());
        startup.arguments.Set("-g", geometry);
        frame = new PlainFrame(&startup);
        alive = frame;
        frame->Show();
    }
    ~PlacedView()
    {
        if (alive) {
            frame->Destroy();
            ProcessEvents();
        }
    }
    PlainFrame* operator->() const { return frame; }
};

bool WaitForReport(TestServer& server, std::int32_t code, std::size_t nth = 1)
{
    return WaitUntil([&] { return server.Messages(WithCode(code, kPlaceTestPid)).size() >= nth; });
}

// The "-g" of the newest state report after the server's report command.
std::string PlaceInReport(TestServer& server)
{
    const std::size_t before = server.Messages(WithCode(kViewOpened, kPlaceTestPid)).size();
    server.SendCommand(4);
    if (!WaitForReport(server, kViewOpened, before + 1))
        return "no report";
    const std::string arguments = server.Messages(WithCode(kViewOpened, kPlaceTestPid)).back().message.GetArguments();
    const std::size_t at = arguments.find(" -g");
    return at == std::string::npos ? std::string() : arguments.substr(at + 3, arguments.find(' ', at + 1) - at - 3);
}

} // namespace

TEST(FramePlace, ItReportsThePlaceOfItsLastNormalWindowAndNeverACaughtSize)
{
    {
        // The size of a window on its way to the task bar is not used.
        TestServer server;
        PlacedView view(server, "245x50+0+0");
        ASSERT_TRUE(WaitForReport(server, kViewOpened));
        SettleWindows();
        EXPECT_GE(view->GetSize().y, 120) << "the window keeps a size of its own";
        const std::string place = PlaceInReport(server);
        EXPECT_NE(place, "245x50+0+0");
        EXPECT_TRUE(view->Startup()->arguments.Get("-g") != "245x50+0+0");
    }
    TestServer server;
    PlacedView view(server, "420x260+200+220");
    ASSERT_TRUE(WaitForReport(server, kViewOpened));
    ASSERT_TRUE(WaitUntil([&] { return PlaceInReport(server) == "420x260+200+220"; })) << PlaceInReport(server);
    view->Maximize(true);
    ASSERT_TRUE(WaitUntil([&] { return view->IsMaximized() && view->GetSize().x > 420; }));
    SettleWindows();
    EXPECT_EQ(PlaceInReport(server), "420x260+200+220") << "maximised";
    view->Maximize(false);
    ASSERT_TRUE(WaitUntil([&] { return !view->IsMaximized() && view->GetSize().x == 420; }));
    view->Iconize(true);
    SettleWindows();
    EXPECT_EQ(PlaceInReport(server), "420x260+200+220") << "minimised";
}
