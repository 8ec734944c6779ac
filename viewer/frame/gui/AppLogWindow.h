#pragma once

#include <wx/log.h>

#include <memory>

namespace qvx::app {

// The viewers' "Lua debug output" window: the toolkit's log window, which the frame
// makes the active log target. Informational and verbose messages (the scripts'
// debug.print) are its lines; a message that starts with the character 127 clears it
// instead (debug.clear). Errors and warnings of the view are not buried in it: they
// are shown in a message box, as the toolkit's own GUI log target shows them.
class AppLogWindow : public wxLogWindow {
public:
    static constexpr wxChar kClearMark = 0x7F;

    // As the toolkit's log window, it makes itself the active log target and puts the
    // previous one back when it is deleted.
    AppLogWindow(wxWindow* parent, const wxString& title, bool show = false, bool passToOld = false);
    ~AppLogWindow() override;

    // The process's one window of the views' frames: made hidden, without passing
    // messages on, on the first Acquire, with verbose logging on and time stamps off;
    // deleted at the last Release, which makes the previous target active again.
    // Shared, because each window restores the target it found: two windows of two
    // frames closed in the other order would leave a deleted one active.
    static AppLogWindow* Acquire(const wxString& title);
    static void Release();

    // The lines shown, for tests and the status of the window.
    wxString GetText() const;
    void Clear();
    void Flush() override;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) override;

private:
    class ErrorBoxes;
    std::unique_ptr<ErrorBoxes> errorBoxes_;
};

} // namespace qvx::app
