#pragma once

#include "viewer/frame/gui/App.h"

namespace qvx::ledtest {

// qvx_check: the viewer program that shows the eight lines of the record as LEDs.
class LedTesterApp : public qvx::app::App {
protected:
    wxString UsageLine() const override { return "qvx_check [options]"; }
    void StoreViewOptions(const wxCmdLineParser& parser, qvx::app::ArgumentMap& map) override;
    wxSize DefaultFrameSize() const override { return wxSize(400, 600); }
    qvx::app::QvxFrame* CreateFrame(qvx::app::ViewStartup* startup, const wxPoint& position,
                                    const wxSize& size) override;
};

} // namespace qvx::ledtest
