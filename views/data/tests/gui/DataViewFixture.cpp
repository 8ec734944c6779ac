/*
 * Runs the data view's frame inside the test process and gives the tests helpers around it. The
 * constructor counts the open reports the server already holds, turns option strings into start-up
 * arguments, creates and shows the frame, and then waits until that count has grown; so the count
 * has to be taken before the frame exists. The free functions append gap events, capture screens
 * and windows, send menu commands and write templates below the server's folder.
 */
#include "views/data/tests/gui/DataViewFixture.h"

#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/TreeFolders.h"
#include "viewer/frame/core/ViewCommandLine.h"
#include "viewer/frame/testing/ViewerWindows.h"
#include "views/data/core/DataViewOptions.h"

#include <wx/cmdline.h>

#include <fstream>

#include <unistd.h>

namespace qvx::dataviewtest {

using qvx::guitest::ProcessEvents;

qvx::app::ArgumentMap StartupArguments(long serverPid, const std::vector<std::string>& arguments)
{
    std::vector<std::wstring> words = {L"qvx_dump", L"-x", std::to_wstring(serverPid)};
    for (const std::string& a : arguments)
        words.push_back(wxString::FromUTF8(a).ToStdWstring());
    // argv holds pointers into the buffers of words, so words has to be complete here: a later
    // push_back could move the strings and leave the parser with dangling pointers.
    std::vector<wxChar*> argv;
    for (std::wstring& w : words)
        argv.push_back(w.data());
    wxCmdLineParser parser(static_cast<int>(argv.size()), argv.data());
    qvx::app::AddSharedViewOptions(parser);
    qvx::app::dataview::AddDataViewOptions(parser);
    parser.Parse(false);
    qvx::app::ArgumentMap map;
    const auto shared = qvx::app::ReadSharedViewOptions(parser, 1280, 1024);
    if (shared.hasGeometry)
        map.Set("-g", shared.geometryText);
    qvx::app::dataview::StoreDataViewOptions(parser, map);
    return map;
}

DataFrame::DataFrame(qvx::testing::TestServer& server, const std::vector<std::string>& arguments, const wxSize& size)
    : server_(server)
{
    reportsBefore_ = OpenedReports();
    startup.serverPid = static_cast<std::int32_t>(server.Pid());
    startup.arguments = StartupArguments(server.Pid(), arguments);
    startup.language = 2;
    frame = new qvx::app::dataview::AppFrame(&startup, " QVX Data Monitor", wxPoint(0, 0), size);
    frame->Show();
    Settle();
}

DataFrame::~DataFrame()
{
    // A test may have closed the frame itself. Then it is no longer in the list of top-level
    // windows and the stored pointer must not be followed; Find just compares addresses.
    if (wxTopLevelWindows.Find(frame)) {
        frame->Destroy();
        ProcessEvents();
    }
}

void DataFrame::Settle()
{
    // The started event applies the arguments, fills the dump and reports the
    // view open.
    qvx::guitest::WaitUntil([&] { return OpenedReports() > reportsBefore_; });
    qvx::guitest::SettleWindows();
}

std::size_t DataFrame::OpenedReports() const
{
    // Counts messages with code 1 under this process's id. Reports of an earlier frame in the same
    // test are among them, which is why Settle compares with reportsBefore_ and not with zero.
    return server_.Messages(qvx::testing::WithCode(1, static_cast<long>(getpid()))).size();
}

void DataFrame::Tick()
{
    // A requested redraw happens in the next cycle; the ticker runs one at least every 50 ms.
    qvx::guitest::WaitUntil([&] { return !frame->RedrawRequested(); });
    qvx::guitest::SettleWindows();
}

qvx::common::LogEvent AppendGap(qvx::testing::TestServer& server, std::uint16_t value, std::uint64_t ns)
{
    qvx::common::LogEvent gap;
    gap.SetType(qvx::common::EventGap);
    gap.SetData(value);
    gap.SetTimestamp(ns);
    return server.Append(gap);
}

std::string ShotFolder()
{
    return qvx::testsupport::TestOutputFolder() + "/qvx_dump";
}

std::string Shot(const std::string& name)
{
    return qvx::guitest::CaptureScreenTo(ShotFolder(), name);
}

std::string WindowShot(const std::string& window, const std::string& name)
{
    return qvx::testing::CaptureWindow(window, ShotFolder() + "/" + name + ".png");
}

void Menu(const DataFrame& frame, int id)
{
    qvx::guitest::SendCommand(frame.frame, wxEVT_MENU, id);
}

void WriteScript(qvx::testing::TestServer& server, const std::string& name, const std::string& text)
{
    std::ofstream(server.Folder() + "/Templates/DataView/" + name + ".qvxtml", std::ios::binary | std::ios::trunc)
        << text;
}

} // namespace qvx::dataviewtest
