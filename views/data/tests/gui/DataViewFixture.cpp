#include "views/data/tests/gui/DataViewFixture.h"

#include "libqvxcommon/testing/GuiTest.h"
#include "viewer/frame/core/ViewCommandLine.h"
#include "views/data/core/DataViewOptions.h"

#include <wx/cmdline.h>

namespace qvx::dataviewtest {

using qvx::guitest::ProcessEvents;

qvx::app::ArgumentMap StartupArguments(long serverPid, const std::vector<std::string>& arguments)
{
    std::vector<std::wstring> words = {L"qvx_dump", L"-x", std::to_wstring(serverPid)};
    for (const std::string& a : arguments)
        words.push_back(wxString::FromUTF8(a).ToStdWstring());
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
{
    startup.serverPid = static_cast<std::int32_t>(server.Pid());
    startup.arguments = StartupArguments(server.Pid(), arguments);
    startup.language = 2;
    frame = new qvx::app::dataview::AppFrame(&startup, " QVX Data Monitor", wxPoint(0, 0), size);
    frame->Show();
    Settle();
}

DataFrame::~DataFrame()
{
    if (wxTopLevelWindows.Find(frame)) {
        frame->Destroy();
        ProcessEvents();
    }
}

void DataFrame::Settle()
{
    qvx::guitest::SettleWindows();
    // A few ticks: the started event, the first cycles, a requested redraw.
    for (int i = 0; i < 4; ++i) {
        wxMilliSleep(60);
        ProcessEvents();
    }
}

qvx::common::LogEvent AppendGap(qvx::testing::TestServer& server, std::uint16_t value, std::uint64_t ns)
{
    qvx::common::LogEvent gap;
    gap.SetType(qvx::common::EventGap);
    gap.SetData(value);
    gap.SetTimestamp(ns);
    return server.Append(gap);
}

std::string ShotPath(const std::string& name)
{
    return std::string(QVX_TEST_OUTPUT_DIR) + "/qvx_dump/" + name;
}

} // namespace qvx::dataviewtest
