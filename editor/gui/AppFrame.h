#pragma once

#include "editor/core/FileChannel.h"
#include "editor/core/ScriptRunner.h"
#include "editor/gui/EditorSettings.h"
#include "viewer/frame/gui/QvxFrame.h"

#include <wx/aui/auibook.h>
#include <wx/log.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/toolbar.h>

#include <functional>
#include <string>
#include <vector>

class wxTextCtrl;

namespace qvx::editor {

class ctEditCtrl;

// The script editor's window: a tool bar, a notebook of document pages, a
// status bar and the Lua output window. Its 100 ms timer reads the file
// channel; the pages of the last run come back from "editor.ini".
class AppFrame : public qvx::app::QvxFrame {
public:
    enum Command {
        kNew = 10000,
        kOpen = 10001,
        kSave = 10002,
        kSaveAs = 10003,
        kUndo = 10004,
        kRedo = 10005,
        kCut = 10006,
        kCopy = 10007,
        kPaste = 10008,
        kFind = 10009,
        kReplace = 10010,
        kFold = 10011,
        kColour = 10012,
        kExecuteRegion = 6000,
        kExecuteBuffer = 6001,
        kSketch = 6002,
        kSaveCopy = 6003,
        kClosePage = 6004,
        kCloseAll = 6005,
        kConfigure = 5041,
        kAbout = 5014,
    };
    static constexpr int kChannelInterval = 100;

    AppFrame(qvx::app::ViewStartup* startup, const wxString& title, const std::string& startFile, FileChannel channel,
             const wxPoint& pos, const wxSize& size, long style = wxDEFAULT_FRAME_STYLE | wxCLIP_CHILDREN);
    ~AppFrame() override;

    // Pages.
    bool OpenDocument(const std::string& path);
    bool ActivateOrOpen(const std::string& path);
    ctEditCtrl* CurrentPage() const;
    ctEditCtrl* PageByPath(const std::string& path) const;
    ctEditCtrl* PageAt(std::size_t index) const;
    std::size_t PageCount() const;
    wxString PageLabel(std::size_t index) const;
    void MarkPageModified(std::size_t index, bool modified);
    // Writes the page to the path; a failure says so and keeps the page modified.
    bool SavePageTo(ctEditCtrl* page, const std::string& path);
    bool AllPagesSaved() const;
    bool QuerySaveModified();
    void SaveSketch();
    void ReopenFileList();
    void WriteFileList();

    // Folders from the server's data folder, with "/".
    std::string TemplatesFolder() const;
    std::string DefaultsFolder() const;
    std::string SketchFile() const;

    // The runner: the error text, "" on success or for an empty text.
    std::string RunScript(const std::string& text);
    // The output window's text.
    wxString OutputText() const;
    wxLogWindow* OutputWindow() const { return log_; }

    void ApplySettings();
    EditorSettings& Settings() { return settings_; }
    void UpdateStatus();
    wxString StatusText(int field = 0) const;
    wxAuiNotebook* Notebook() const { return notebook_; }

    // One poll of the file channel (the timer's work), after the server's
    // close question when one waits for the user's dialogs to end.
    void PollFileChannel();

    // The state carries the pages below the templates folder ("--files=");
    // the defaults (any kind but 1) do not, so a start from the menu opens
    // the pages of the file list.
    void SaveArguments(qvx::app::ArgumentMap& map) override;
    void LoadArguments(qvx::app::ArgumentMap& map) override;
    void ReportState(int kind) override;

    // The server's close asks what the window's own close asks, once the
    // user's own dialogs have ended; "Cancel" keeps the editor running.
    void OnServerClose() override;
    bool IsAskingServerClose() const { return serverClosePending_ || askingServerClose_; }
    // Every modified page but the sketch buffer (which is saved) as a
    // recovery copy: for a close that cannot ask.
    void KeepRecoveryCopies();
    // The same, the sketch buffer and the file list, for a display that has
    // gone: nothing that draws or asks.
    void KeepWithoutDisplay();
    // The copies of the last run as modified pages; the status bar says so
    // while one of them is open and not saved.
    void RestoreRecoveryCopies();
    // The pages whose text came from a recovery copy and is not saved yet.
    std::vector<std::string> RecoveredPages() const { return recovered_; }
    void OnSyncSelection(const qvx::common::LogEvent&, const qvx::common::LogEvent&) override {}

private:
    void BuildMenus();
    void BuildToolBar();
    void OnCommand(wxCommandEvent& event);
    // Menu shortcuts reach their commands before the text control sees the key.
    void OnCharHook(wxKeyEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnPageClose(wxAuiNotebookEvent& event);
    void OnSettingsModified(wxCommandEvent& event);
    void OnNewScript();
    void OnOpen();
    void OnSave();
    void OnSaveAs(bool copy);
    void OnInsertColour();
    void OnConfigure();
    void OnExecute(bool region);
    void OnClosePage();
    void OnCloseAll();
    void AskServerClose();
    ctEditCtrl* AddPageWithText(const std::string& path, const std::string& utf8);
    // The page names relative to the templates folder (others are left out).
    std::vector<std::string> TemplateNamesOfPages() const;
    wxString RecoveryNotice();
    void ScanKeywords(ctEditCtrl* page);
    void ShowError(const wxString& message);
    std::string LoadFrameworkText(const std::string& kind) const;
    void AppendOutput(const std::string& bytes);
    wxTextCtrl* OutputControl() const;
    // Shows the output window, or raises it when it is shown, at the place
    // and size its user gave it.
    void ShowOutputWindow();
    void OnOutputFrameSize(wxSizeEvent& event);

    wxTimer channelTimer_;
    EditorSettings settings_;
    wxAuiNotebook* notebook_ = nullptr;
    wxStatusBar* status_ = nullptr;
    wxToolBar* toolbar_ = nullptr;
    wxLogWindow* log_ = nullptr;
    wxLog* previousLog_ = nullptr;
    FileChannel channel_;
    ScriptRunner runner_;
    bool serverClosePending_ = false; // asked for while the user's own dialogs end
    bool askingServerClose_ = false;
    bool closeAnswered_ = false; // the user answered: nothing to keep
    std::vector<std::string> recovered_;
};

} // namespace qvx::editor
