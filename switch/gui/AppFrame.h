#pragma once

#include "switch/core/CircuitSession.h"
#include "switch/core/FrameRules.h"
#include "viewer/frame/gui/QvxFrame.h"

#include <cstdint>
#include <string>

class kvwRadioButtonBox;
class wxScrollBar;
class wxScrollEvent;
class wxTextCtrl;

namespace qvx::app {
class QvxToolbar;
class wxOutBar;
class wxOutBarItem;
} // namespace qvx::app

namespace qvx::app::sw {

class SendDialog;
class wxDecalEvent;
class wxSchematic;

// The switch editor's main window: menus, tool bar, part palette, the canvas with
// its scroll bars, the log window and the status line, the two send dialogs, the
// circuit file and its autosave, and the sends to the analyzer through the server.
class AppFrame : public QvxFrame {
public:
    // Ids of the frame's controls and commands.
    enum : int {
        kCanvasId = 6000,
        kHorizontalBarId = 6019,
        kVerticalBarId = 6020,
        kCornerId = 6021,
        kModeGroupId = 6033,
        kLogId = 6040,
        kUndoStateId = 6014,
        kDecalCommandId = 6027,
        kNewId = 6018,
        kOpenId = 6017,
        kSaveId = 6015,
        kSaveAsId = 6016,
        kEditModeId = 6034,
        kDrawModeId = 6035,
        kExecuteModeId = 6036,
        kUndoId = 5007,
        kRedoId = 5008,
        kDeleteId = 5038,
        kSelectAllId = 6030,
        kClearSelectionId = 6031,
        kShowLogId = 6041,
        kShowGridId = 6038,
        kFlipId = 5005,
        kSettingsId = 5041,
        kAboutId = 5014,
        kFactoryId = 5111,
    };
    static constexpr const char* kFactoryCommands = "2000S";

    AppFrame(ViewStartup* startup, const wxPoint& position, const wxSize& size);
    ~AppFrame() override;

    // The program allows the autosave once this frame passed the single-instance
    // check; only then is it read at start and written at the end. False when no
    // autosave was restored.
    bool EnableAutosave(const std::string& path);
    // A first start (no circuit file, no autosave): the factory circuit, unmodified
    // and without undo, and nothing sent to the analyzer.
    void ShowDefaultCircuit();
    // A circuit file given at start; false (and the empty canvas kept) when unreadable.
    bool OpenAtStart(const std::string& path);

    void LogLine(const wxString& text);
    void UpdateTitle(bool force);
    // Sends a switch or send command text to the analyzer through the server (code
    // 10); a text too large for the server or a link that is down is logged.
    bool SendCommands(const std::string& text);
    std::string BuildSwitchCommands();
    void SetMode(int mode);

    wxSchematic* Canvas() const { return canvas_; }
    SendDialog* SendDialogFor(int channel) const { return channel == 0 ? sendA_ : sendB_; }
    wxTextCtrl* Log() const { return log_; }
    CircuitSession& Session() { return *session_; }
    std::int32_t Tapping() const { return tapping_; }
    qvx::app::wxOutBar* Palette() const { return palette_; }

    // QvxFrame hooks
    void OnTick(bool unused) override;
    void OnSyncSelection(const qvx::common::LogEvent& first, const qvx::common::LogEvent& second) override;
    void SaveArguments(ArgumentMap& map) override;
    void LoadArguments(ArgumentMap& map) override;
    void OnSignalNamesChanged() override;

private:
    void BuildMenus();
    void BuildToolbar();
    void BuildPalette();
    wxString ChooseCircuitFile(bool open);
    // Saves (title updated) or logs why not.
    bool SaveCircuit(const wxString& path);
    // The unsaved-changes question before the circuit is replaced.
    bool MayReplaceCircuit();
    void ToggleSendDialog(const wxString& keyword);
    void ShowLineMenu(bool forOutput, wxWindow* item);
    void AddDecal(std::unique_ptr<wxPartDecal> part, const wxString& log);

    void OnNew(wxCommandEvent& event);
    void OnOpen(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnSaveAs(wxCommandEvent& event);
    void OnMode(wxCommandEvent& event);
    void OnUndo(wxCommandEvent& event);
    void OnRedo(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnSelectAll(wxCommandEvent& event);
    void OnClearSelection(wxCommandEvent& event);
    void OnShowLog(wxCommandEvent& event);
    void OnShowGrid(wxCommandEvent& event);
    void OnFlip(wxCommandEvent& event);
    void OnSettings(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnFactory(wxCommandEvent& event);
    void OnPalette(wxCommandEvent& event);
    void OnLineEntry(wxCommandEvent& event);
    void OnCircuitChanged(wxCommandEvent& event);
    void OnDecalCommand(wxCommandEvent& event);
    void OnSendDialogCommand(wxCommandEvent& event);
    void OnSendDialogClosed(wxCommandEvent& event);
    void OnEditDecal(wxDecalEvent& event);
    void OnScroll(wxScrollEvent& event);
    void OnCorner(wxCommandEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnPaletteWheel(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);

    wxSchematic* canvas_ = nullptr;
    QvxToolbar* toolbar_ = nullptr;
    kvwRadioButtonBox* modeGroup_ = nullptr;
    wxScrollBar* horizontal_ = nullptr;
    wxScrollBar* vertical_ = nullptr;
    qvx::app::wxOutBar* palette_ = nullptr;
    wxTextCtrl* log_ = nullptr;
    SendDialog* sendA_ = nullptr;
    SendDialog* sendB_ = nullptr;
    std::unique_ptr<CircuitSession> session_;
    std::int32_t tapping_ = 0;
    WheelScroll wheel_;
    WheelScroll paletteWheel_; // one item a notch
    int lastState_ = 0;
    long logCounter_ = 0;
    bool layoutComplete_ = false;
    std::string autosavePath_;
};

} // namespace qvx::app::sw
