#pragma once

#include "viewer/frame/gui/App.h"

namespace qvx::protocol {

// qvx_protocol: the protocol view, the record's data cut into telegrams by a Lua
// template and shown as rows of boxes.
class ProtocolApp : public qvx::app::App {
protected:
    wxString UsageLine() const override { return "qvx_protocol [options]"; }
    void AddViewOptions(wxCmdLineParser& parser) override;
    void StoreViewOptions(const wxCmdLineParser& parser, qvx::app::ArgumentMap& map) override;
    qvx::app::QvxFrame* CreateFrame(qvx::app::ViewStartup* startup, const wxPoint& position,
                                    const wxSize& size) override;
};

} // namespace qvx::protocol
