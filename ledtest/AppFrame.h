#pragma once

#include "ledtest/LedFollower.h"
#include "viewer/frame/gui/QvxFrame.h"

namespace qvx::app {
class QvxToolbar;
class wxQvxToolbarEvent;
} // namespace qvx::app

namespace qvx::ledtest {

class wxControlPanel;

// The LED tester's window: the standard tool bar (close, sync modes, store
// defaults) over the LED panel, following the record as its sync mode says.
class AppFrame : public qvx::app::QvxFrame {
public:
    static constexpr long kStyle = wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX | wxCLIP_CHILDREN;
    static constexpr std::uint32_t kToolbarFlags = 0x8003;

    AppFrame(qvx::app::ViewStartup* startup, const wxString& title, const wxPoint& pos, const wxSize& size,
             long style = kStyle);

    void OnTick(bool) override;
    // A new record.
    void OnInfoChanged() override;
    void OnSyncSelection(const qvx::common::LogEvent& first, const qvx::common::LogEvent& second) override;
    void OnGotoTime(const std::int64_t& ns) override;
    void OnSignalNamesChanged() override;
    void SaveArguments(qvx::app::ArgumentMap& map) override;

    int SyncMode() const { return follower_.SyncMode(); }
    int ViewMode() const { return viewMode_; }
    wxControlPanel* Panel() const { return panel_; }
    qvx::app::QvxToolbar* Toolbar() const { return toolbar_; }

private:
    void ShowState(const std::optional<qvx::common::LineState>& state);
    void OnAbout(wxCommandEvent& event);
    void OnSyncTool(qvx::app::wxQvxToolbarEvent& event);
    void OnViewTool(qvx::app::wxQvxToolbarEvent& event);

    int viewMode_ = 0;
    LedFollower follower_;
    wxControlPanel* panel_ = nullptr;
    qvx::app::QvxToolbar* toolbar_ = nullptr;
};

} // namespace qvx::ledtest
