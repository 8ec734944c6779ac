#pragma once

#include "viewer/frame/gui/App.h"

namespace qvx::app::signal {

// qvx_signal: the viewer program that draws the eight lines of the record
// over time.
class SignalApp : public qvx::app::App {
protected:
    wxString UsageLine() const override { return "qvx_signal [options]"; }
    void AddViewOptions(wxCmdLineParser& parser) override;
    void StoreViewOptions(const wxCmdLineParser& parser, qvx::app::ArgumentMap& map) override;
    qvx::app::QvxFrame* CreateFrame(qvx::app::ViewStartup* startup, const wxPoint& position,
                                    const wxSize& size) override;
};

} // namespace qvx::app::signal
