#pragma once

#include "viewer/frame/gui/App.h"

namespace qvx::editor {

// qvx_editor: the script editor the server starts, with the file channel on
// its standard input.
class EditorApp : public qvx::app::App {
protected:
    wxString UsageLine() const override { return "qvx_editor [options]"; }
    void AddViewOptions(wxCmdLineParser& parser) override;
    void StoreViewOptions(const wxCmdLineParser& parser, qvx::app::ArgumentMap& map) override;
    qvx::app::QvxFrame* CreateFrame(qvx::app::ViewStartup* startup, const wxPoint& position,
                                    const wxSize& size) override;

private:
    std::string startFile_;
};

} // namespace qvx::editor
