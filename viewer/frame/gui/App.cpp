#include "viewer/frame/gui/App.h"

#include "libqvxcommon/core/StopSignals.h"
#include "libqvxcommon/files/FilePaths.h"
#include "libqvxcommon/gui/ModalDialogs.h"
#include "libqvxcommon/gui/WindowPlace.h"
#include "viewer/frame/core/ViewCommandLine.h"
#include "viewer/frame/core/ViewLanguage.h"
#include "viewer/frame/core/WindowPlacement.h"
#include "viewer/frame/gui/QvxFrame.h"

#include <cstdio>

#include <wx/msgout.h>
#include <wx/utils.h>


namespace qvx::app {

namespace {

wxString WithSlash(const wxString& folder)
{
    return folder.EndsWith("/") ? folder : folder + "/";
}

} // namespace

void App::FindProgramFolder()
{
    paths_.startFolder = WithSlash(wxGetCwd());
    paths_.programFolder = WithSlash(qvx::common::GetProgramFolder());
    paths_.homeFolder = WithSlash(wxGetHomeDir());
    paths_.programFolderName = wxFileName::DirName(paths_.programFolder);
}

void App::AddSharedOptions(wxCmdLineParser& parser)
{
    AddSharedViewOptions(parser);
}

bool App::OnInit()
{
    // A server that goes away makes sends fail; it never ends the view (the
    // stop handlers ignore SIGPIPE). A stop signal is noted and closes the
    // frame from the event loop.
    qvx::common::InstallStopSignals(qvx::common::StopRule::StopAtFirst);
    stopCheck_.SetOwner(this);
    Bind(wxEVT_TIMER, &App::OnStopCheck, this, stopCheck_.GetId());
    stopCheck_.Start(qvx::common::kStopCheckIntervalMs);
    // Usage and option errors go to standard error, as for every program here.
    delete wxMessageOutput::Set(new wxMessageOutputStderr);

    wxCmdLineParser parser(argc, argv);
    parser.SetLogo(UsageLine());
    AddSharedOptions(parser);
    AddViewOptions(parser);
    const int parsed = parser.Parse(true);
    const wxSize display = wxGetDisplaySize();
    const SharedViewOptions shared = ReadSharedViewOptions(parser, display.x, display.y);
    if (shared.showUsage) {
        if (parsed != -1) // -h printed the usage already
            parser.Usage();
        return false;
    }

    startup_.serverPid = static_cast<std::int32_t>(shared.serverPid);
    wxPoint position(0, 120);
    wxSize size = DefaultFrameSize();
    // A place off the screens or of a caught size (a window on its way to the
    // task bar) is not used; the frame also holds to its own minimum.
    if (shared.hasGeometry &&
        IsUsablePlace(shared.geometry, kMinimumPlaceWidth, kMinimumPlaceHeight, QvxFrame::ScreenRects())) {
        startup_.arguments.Set("-g", shared.geometryText);
        position = wxPoint(shared.geometry.x, shared.geometry.y);
        size = wxSize(shared.geometry.width, shared.geometry.height);
    } else if (shared.hasGeometry) {
        std::fprintf(stderr, "%s: the window place %s is not used: off the screens or too small\n",
                     UsageLine().BeforeFirst(' ').utf8_string().c_str(), shared.geometryText.utf8_string().c_str());
    }
    StoreViewOptions(parser, startup_.arguments);

    startup_.language = LanguageToStore(shared.language, shared.hasLanguage);
    FindProgramFolder();
    startup_.programFolder = paths_.programFolder;
    LoadViewTexts(UseGermanTexts(shared.language, SystemLanguageIsGerman()));

    QvxFrame* frame = CreateFrame(&startup_, position, size);
    if (frame == nullptr)
        return false;
    if (!frame->IsAttached()) {
        delete frame;
        return false;
    }
    qvx::common::ShowAtPosition(frame, position);
    // From here on the frame's ticker looks for stop signals.
    stopCheck_.Stop();
    return true;
}

void App::OnStopCheck(wxTimerEvent&)
{
    if (!qvx::common::IsStopRequested())
        return;
    // A box shown before there is a frame (no server) runs a loop of its own
    // inside OnInit, which no frame's close and no ExitMainLoop returns from:
    // it is ended here, and OnInit then ends the program.
    qvx::common::ModalDialogs::Instance().EndAll();
    bool closing = false;
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* frame = dynamic_cast<QvxFrame*>(window)) {
            frame->RequestClose();
            closing = true;
        }
    }
    if (closing) {
        stopCheck_.Stop();
        return;
    }
    // No frame yet: the check goes on, so a box that is about to open is
    // ended as well.
    ExitMainLoop();
}

} // namespace qvx::app
