#pragma once

#include "viewer/frame/gui/App.h"

#include <wx/snglinst.h>

#include <memory>

namespace qvx::app::sw {

// qvx_switch's start-up: the viewers' shared start, the tapping option and the
// circuit file, one editor per analyzer (the lock lives in $XDG_RUNTIME_DIR),
// and the autosave of that analyzer.
class SwitchApp : public App {
public:
    int OnExit() override;

protected:
    wxString UsageLine() const override { return "qvx_switch [options] [filename]"; }
    void AddSharedOptions(wxCmdLineParser& parser) override;
    void AddViewOptions(wxCmdLineParser& parser) override;
    void StoreViewOptions(const wxCmdLineParser& parser, ArgumentMap& map) override;
    QvxFrame* CreateFrame(ViewStartup* startup, const wxPoint& position, const wxSize& size) override;

private:
    std::unique_ptr<wxSingleInstanceChecker> instance_;
    wxString inputFile_;
};

} // namespace qvx::app::sw
