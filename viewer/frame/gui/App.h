#pragma once

#include "viewer/frame/core/ViewStartup.h"

#include <wx/app.h>
#include <wx/cmdline.h>
#include <wx/filename.h>
#include <wx/timer.h>

namespace qvx::app {

class QvxFrame;

// The folders of a viewer program, each ending with "/".
struct AppPaths {
    wxString programFolder; // where the running program is (GetProgramFolder)
    wxString startFolder; // the working folder at start
    wxString homeFolder;
    wxFileName programFolderName;
};

// The application base of every viewer. Its start-up, shared by all views:
//   1. the command line with the shared rows (g, h, l, m, s, x) and the view's own;
//   2. -h, or no -x: the usage text on standard error, and the program ends;
//   3. the server's process id, the geometry (default (0, 120) and the view's
//      default size; a -g that parses is stored as "-g"), the view's options
//      into the argument map, the language;
//   4. the texts: German for -l 2, or for -l 0 / no -l on a German system;
//   5. the frame; it is shown only when it attached, and the program ends when
//      it did not (after the frame's error box).
// A stop signal closes the frame the way the server's close command does, so
// the view reports its last settings on the way out; before there is a frame
// (the no-server box) it ends the open box, and with it the program.
class App : public wxApp {
public:
    App() = default;

    bool OnInit() override;

    const AppPaths& Paths() const { return paths_; }
    ViewStartup& Startup() { return startup_; }
    // Fills the program, start and home folders.
    void FindProgramFolder();

protected:
    // "qvx_check [options]"
    virtual wxString UsageLine() const = 0;
    // The shared rows (g, h, l, m, s, x); a view whose usage words them otherwise
    // declares them itself.
    virtual void AddSharedOptions(wxCmdLineParser& parser);
    virtual void AddViewOptions(wxCmdLineParser& /*parser*/) {}
    // Stores the view's own options into the map (step 3).
    virtual void StoreViewOptions(const wxCmdLineParser& /*parser*/, ArgumentMap& /*map*/) {}
    // The language number passed on to programs the view starts: by default
    // the value of -l (0 when absent).
    virtual std::int32_t LanguageToStore(long value, bool /*given*/) const { return static_cast<std::int32_t>(value); }
    virtual wxSize DefaultFrameSize() const { return wxSize(900, 600); }
    virtual QvxFrame* CreateFrame(ViewStartup* startup, const wxPoint& position, const wxSize& size) = 0;

private:
    // A stop signal (SIGTERM, SIGHUP, SIGINT) ends the open modal dialogs and
    // closes the view as the server's close command does, from the event loop
    // (the handler only notes it). Once the frame is shown its ticker looks
    // instead, and this timer stops.
    void OnStopCheck(wxTimerEvent& event);

    wxTimer stopCheck_;
    AppPaths paths_;
    ViewStartup startup_;
};

} // namespace qvx::app
