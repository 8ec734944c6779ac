#pragma once

#include "viewer/frame/gui/App.h"

namespace qvx::app::dataview {

// qvx_dump: the data view, a hex, decimal or ASCII dump of the record's data
// bytes. Its whole state is its options (DataViewOptions.h).
class App : public qvx::app::App {
protected:
    wxString UsageLine() const override { return "qvx_dump [options]"; }
    void AddViewOptions(wxCmdLineParser& parser) override;
    void StoreViewOptions(const wxCmdLineParser& parser, ArgumentMap& map) override;
    std::int32_t LanguageToStore(long value, bool given) const override;
    QvxFrame* CreateFrame(ViewStartup* startup, const wxPoint& position, const wxSize& size) override;
};

} // namespace qvx::app::dataview
