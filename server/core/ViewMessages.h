#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qvx::app {
class SettingsDocument;
}

namespace qvx::server {

class OpenViewList;

// What the views' messages ask of the main window.
class ViewMessageUi {
public:
    virtual ~ViewMessageUi() = default;
    // The confirmation "Set view settings as default"; true for OK.
    virtual bool ConfirmViewDefaults() = 0;
    // Sends the text to the analyzer unchanged (and flushes the command log).
    virtual void SendAnalyzerCommand(const std::string& text) = 0;
    virtual void ShowManual(const std::string& destination) = 0;
    virtual void ShowRegions() = 0;
    virtual void AddRegion(std::int64_t start, std::int64_t end) = 0;
    // A script path relative to Templates ("/" separators); empty: no script.
    virtual void OpenScriptEditor(const std::string& path) = 0;
};

// The server's side of the views' control messages (the text form of
// ControlMessage): open views (the list of them, `OpenViewList`, script
// editor included) and view defaults kept in the project document, analyzer
// commands, manual, regions and scripts.
class ViewMessages {
public:
    enum Code {
        kViewState = 1,
        kViewClosed = 2,
        kViewDefaults = 3,
        kAnalyzerCommand = 10,
        kManual = 20,
        kRegionsDialog = 30,
        kAddRegion = 31,
        kOpenScript = 40,
    };

    ViewMessages(app::SettingsDocument& project, ViewMessageUi& ui, OpenViewList& openViews)
        : project_(project), ui_(ui), openViews_(openViews)
    {
    }

    // Whether a state report's process (id, program name) is a view of this
    // server; a report of any other process is not kept. None: every report is.
    using ViewCheck = std::function<bool(long pid, const std::string& program)>;
    void SetViewCheck(ViewCheck check) { viewCheck_ = std::move(check); }

    // One message; malformed texts and unknown codes are ignored.
    void Handle(const std::string& text);
    // Code-1 messages since start-up (the views' state reports).
    int StateReports() const { return stateReports_; }

    // "start,end": two decimal 64-bit numbers around the first comma.
    static bool ParseRegion(const std::string& arguments, std::int64_t& start, std::int64_t& end);
    // A script name a view may ask for: relative to Templates, "/" separators,
    // no "..", no NUL, no backslash. The empty name (no script) passes.
    static bool IsTemplatesRelative(const std::string& path);

private:
    app::SettingsDocument& project_;
    ViewMessageUi& ui_;
    OpenViewList& openViews_;
    ViewCheck viewCheck_;
    int stateReports_ = 0;
};

} // namespace qvx::server
