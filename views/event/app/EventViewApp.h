#pragma once

#include "viewer/frame/gui/App.h"

namespace qvx::app::eventview {

// qvx_log: the event view, one row per event of the server's record.
class App : public qvx::app::App {
protected:
    wxString UsageLine() const override { return "qvx_log [options]"; }
    void AddViewOptions(wxCmdLineParser& parser) override;
    void StoreViewOptions(const wxCmdLineParser& parser, qvx::app::ArgumentMap& map) override;
    qvx::app::QvxFrame* CreateFrame(qvx::app::ViewStartup* startup, const wxPoint& position,
                                    const wxSize& size) override;
};

} // namespace qvx::app::eventview
