// The user script of the data view: choosing, loading, reloading and importing it,
// running it after every cursor or selection change, its status button, and the two
// Lua windows (the watch window and the debug output).
#include "views/data/app/AppFrame.h"

#include "libqvxcommon/core/AppConstants.h"
#include "libqvxcommon/core/TextEncoding.h"
#include "viewer/frame/core/ScriptError.h"
#include "viewer/frame/core/WindowPlacement.h"
#include "viewer/frame/gui/AppLogWindow.h"
#include "viewer/frame/gui/FileDropTarget.h"
#include "libqvxcommon/gui/WindowPlace.h"
#include "viewer/frame/gui/LuaLogSink.h"
#include "viewer/frame/gui/ViewScripts.h"
#include "viewer/frame/gui/wxScriptSelector.h"
#include "viewer/lua/ScriptText.h"
#include "views/data/app/DataViewMenus.h"
#include "views/data/app/WatchWindow.h"
#include "views/data/dump/wxDump.h"
#include "views/data/script/ScriptRunner.h"
#include "views/data/script/SelectionInView.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>

#include <climits>

namespace qvx::app::dataview {

// Loads a user script by name, compiles it and runs it over the cursor, the selection and the
// shown bytes, then hands the outcome to the watch window, the dump's highlights and the status
// button. The start argument, the selector, an import and a changed file all go through
// LoadScript, which leads to CompileScript and from there to RunScript. SetupScripts creates the
// runner and the script folder access that the other methods use, so it comes first. A failing
// script leaves the last good result in the runner.
const char* const AppFrame::kDefaultScript = "hex-converter";

// Needs the tool bar, the dump and the script selector to exist already, because it looks up
// buttons by id and uses the other two directly. The first load comes last: it may run the script
// at once, which needs the runner and the status button.
void AppFrame::SetupScripts()
{
    scripts_ = std::make_unique<ViewScripts>(*this, qvx::common::AppConstants::Instance().DataViewName());
    runner_ = std::make_unique<ScriptRunner>();
    runner_->SetPackagePath(GetLuaModulePath().utf8_string());
    for (int id : {kScriptChoice, kNewEditScript, kOpenLuaOutput})
        EnableTool(id, true);
    // The cast gives null when the window is missing or is no button; the later uses of both
    // pointers check for that.
    scriptStatus_ = dynamic_cast<wxButton*>(FindWindow(kScriptStatus));
    openOutput_ = dynamic_cast<wxButton*>(FindWindow(kOpenLuaOutput));
    if (wxMenuBar* bar = GetMenuBar())
        bar->Enable(kLuaDebugOutput, true);
    // The frame owns the drop target from here on and deletes it itself.
    SetDropTarget(new FileDropTarget(dump_));

    Bind(wxEVT_COMBOBOX, &AppFrame::OnScriptChosen, this, kScriptChoice);
    Bind(wxEVT_MENU, &AppFrame::OnDropCommand, this, FileDropTarget::kDropCommand);
    Bind(wxEVT_BUTTON, &AppFrame::OnNewEditScript, this, kNewEditScript);
    Bind(wxEVT_BUTTON, &AppFrame::OnShowScriptError, this, kScriptStatus);
    Bind(wxEVT_BUTTON, &AppFrame::OnOpenWatchWindow, this, kOpenLuaOutput);
    Bind(wxEVT_MENU, &AppFrame::OnCloseWatchWindow, this, kCloseWatchWindow);
    Bind(wxEVT_MENU, &AppFrame::OnLuaDebugOutput, this, kLuaDebugOutput);

    // The output window exists before the first run, so nothing the script prints at
    // its start is lost.
    luaLog_ = AppLogWindow::Acquire(_("Lua debug output"));
    LuaLogSink::Install();
    if (wxFrame* logFrame = luaLog_->GetFrame()) {
        if (logFrame->GetStatusBar() == nullptr)
            logFrame->CreateStatusBar();
        logFrame->SetStatusText(_("For Lua output use: debug.print(arg1,arg2,...)"));
    }

    // An unreadable script falls back to the default one, but a script with errors does not:
    // LoadScript returns true for it, and its error stays on the status button.
    const wxString requested = Startup()->arguments.Get("-t");
    if (requested.empty() || !LoadScript(requested)) {
        if (!LoadScript(kDefaultScript)) {
            // Neither is there: the default stays the script's name, so "-t" keeps it.
            loadedScript_ = kDefaultScript;
            scriptSelector_->SetSelection(wxNOT_FOUND);
        }
    }
}

// Clearing both pointers makes a second call harmless, so one Acquire in SetupScripts is matched
// by one Release. The log window is given back, not destroyed here.
void AppFrame::TearDownScripts()
{
    if (watchWindow_ != nullptr) {
        watchWindow_->Destroy();
        watchWindow_ = nullptr;
    }
    if (luaLog_ != nullptr) {
        luaLog_ = nullptr;
        AppLogWindow::Release();
    }
}

// Nothing of the previous script changes until the new file has been read, so a false result
// leaves the name, the watch and the runner as they were.
bool AppFrame::LoadScript(const wxString& name)
{
    // A name is a file of the script folder, never a path.
    if (name.empty() || name.Find('/') != wxNOT_FOUND || name == "." || name == "..")
        return false;
    const wxString path = scripts_->GetScriptFilePath(name);
    const ScriptFile file = ReadScriptText(path.utf8_string());
    if (!file.ok)
        return false;
    // Name, argument and watch are set before compiling. A script with an error is therefore still
    // watched, and saving a corrected file loads it again through CheckScriptFile.
    loadedScript_ = name;
    Startup()->arguments.Set("-t", name);
    scriptWatch_.Watch(path.utf8_string());
    CompileScript(file.text);
    // The selection fails when the list does not hold the name yet, for example for a file added
    // after the list was filled; the list is then read again.
    if (!scriptSelector_->SetStringSelection(name)) {
        scriptSelector_->Reload();
        scriptSelector_->SetStringSelection(name);
    }
    return true;
}

void AppFrame::CompileScript(const std::string& text)
{
    if (runner_->Load(text) != ScriptRunner::kLoaded) {
        SetScriptStatus(runner_->GetErrorText());
        return;
    }
    // Cleared before the first run, so an error of that run stays shown.
    SetScriptStatus("");
    RunScript();
}

// Returns quietly while the runner or the page does not exist yet. After a good run the result
// goes to the open watch window and the colours to the dump; after a failed one the watch window
// keeps what it shows.
void AppFrame::RunScript()
{
    if (!runner_ || !page_)
        return;
    ScriptPlace place;
    place.position = GetCursorAddress();
    const auto [start, end] = SelectionInView(selection_, view_);
    place.selectionStart = start;
    place.selectionEnd = end;
    place.firstShown = page_->Offset();
    const int visible = dump_->GetVisibleBytes();
    // The last shown byte sits in cell visible - 1, so 512 visible bytes end at cell 511. With
    // none visible the subtraction would wrap to a huge unsigned index, so the range shrinks to
    // the offset itself.
    place.lastShown = visible > 0 ? page_->CellAddress(static_cast<std::uint32_t>(visible - 1)) : page_->Offset();
    if (!runner_->Run(place, Events(), Info(), view_)) {
        SetScriptStatus(runner_->GetErrorText());
        // The last good run's marks stay only where they were set.
        if (DropStaleMarks())
            dump_->PaintNow();
        return;
    }
    SetScriptStatus("");
    if (watchWindow_ != nullptr)
        watchWindow_->SetResults(runner_->Result());
    ApplyScriptColours();
}

// ApplyScriptColours stores the marks under this place and DropStaleMarks asks with a fresh one,
// so both have to build it here in the same way.
ScriptMarks::Place AppFrame::MarkPlace() const
{
    return {page_->Offset(), dump_->GetCursorIndex(), page_->DataColumns(), view_};
}

void AppFrame::ApplyScriptColours()
{
    marks_.Set(MarkPlace(), runner_->GetColourTags(), dump_->GetVisibleBytes());
    dump_->ClearHighlights();
    // The colour is packed as 0xRRGGBB: 0xFF8000 gives red 255, green 128 and blue 0.
    for (const ScriptMarks::Mark& mark : marks_.Marks())
        dump_->SetHighlight(mark.cell,
                            wxColour(static_cast<unsigned char>((mark.rgb >> 16) & 0xFF),
                                     static_cast<unsigned char>((mark.rgb >> 8) & 0xFF),
                                     static_cast<unsigned char>(mark.rgb & 0xFF)));
    // Only the cells whose mark came or went are drawn again: a script runs at
    // every publication of another view, several times a second while they follow.
    dump_->PaintNow();
}

// Only clears the highlights; the caller has to paint when the result is true.
bool AppFrame::DropStaleMarks()
{
    if (!marks_.Follow(MarkPlace()))
        return false;
    dump_->ClearHighlights();
    return true;
}

void AppFrame::SetScriptStatus(const std::string& text)
{
    // Comparing the text alone is not enough: at the start the stored text is empty while the
    // button may still be visible, and it must be hidden then. When both agree, the layout is
    // spared on every further run.
    if (scriptStatus_ == nullptr || (text == shownStatus_ && scriptStatus_->IsShown() == !text.empty()))
        return;
    shownStatus_ = text;
    if (text.empty()) {
        scriptStatus_->SetLabel(_("No error"));
        scriptStatus_->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
        scriptStatus_->Hide();
        scriptError_.clear();
    } else {
        const ScriptErrorParts parts = ParseScriptError(text, ScriptRunner::kChunkName);
        if (parts.hasLine) {
            scriptStatus_->SetLabel(_("Error at line: ") + parts.line);
            scriptError_ = _("Line: ") + parts.line + "\n" + qvx::common::Utf8OrLatin1ToWx(parts.chunk) + "\n" +
                qvx::common::Utf8OrLatin1ToWx(parts.message);
        } else {
            scriptStatus_->SetLabel(_("Unknown Lua error!"));
            // The message itself follows: without it the user could not mend the script.
            scriptError_ = _("An unexpected error occurs!") + "\n" + qvx::common::Utf8OrLatin1ToWx(text);
        }
        scriptStatus_->SetForegroundColour(wxColour(255, 0, 0));
        scriptStatus_->Show();
    }
    // The button changed its width or came or went, so its neighbours need new places.
    Layout();
}

wxString AppFrame::GetSelectedScript() const
{
    return scriptSelector_->GetValue();
}

void AppFrame::CheckScriptFile()
{
    // Counts calls to space out the file checks. With a ticker interval of 50 the quotient is 10,
    // so the eleventh call gets through; an interval above 500 gives 0 and lets each call through.
    if (++scriptTicks_ <= 500 / GetTickerInterval())
        return;
    scriptTicks_ = 0;
    // The loaded script's own file, whatever the selector shows meanwhile.
    if (scriptWatch_.TakeChange())
        LoadScript(loadedScript_);
}

bool AppFrame::ImportScript(const wxString& path)
{
    // Anything but Yes, including closing the box, counts as a refusal to overwrite.
    const auto confirm = [this](const std::string& fileName) {
        const wxString question = wxString::Format(_("File '%s' already exists, do you really want to overwrite it?"),
                                                   wxString::FromUTF8(fileName));
        return wxMessageBox(question, _("Confirm"), wxYES_NO | wxICON_QUESTION, this) == wxYES;
    };
    const ScriptImport import =
        ImportScriptFile(path.utf8_string(), scripts_->GetScriptFolder().utf8_string(), confirm);
    switch (import.result) {
        case ScriptImportResult::Imported:
            // The list is read again first, so that LoadScript finds the new name in it.
            scriptSelector_->Reload();
            return LoadScript(wxString::FromUTF8(import.name));
        case ScriptImportResult::Failed: wxLogError("%s", wxString::FromUTF8(import.error)); return false;
        case ScriptImportResult::NotAScript:
        case ScriptImportResult::Declined: return false;
    }
    return false;
}

void AppFrame::OpenWatchWindow()
{
    if (watchWindow_ != nullptr)
        return;
    // The pointer is set before the run, so RunScript already treats the window as open.
    watchWindow_ = new WatchWindow(this, wxID_ANY, _("Lua Output Window"));
    RunScript();
    // A failing run leaves the last good result.
    watchWindow_->SetResults(runner_->Result());
    // The button that opens the window is hidden as long as the window exists; CloseWatchWindow
    // brings it back.
    if (openOutput_ != nullptr)
        openOutput_->Hide();
    Layout();
    watchWindow_->Show();
}

void AppFrame::CloseWatchWindow()
{
    if (watchWindow_ == nullptr)
        return;
    // The null pointer set below is what stops RunScript from handing over results and lets
    // OpenWatchWindow create a new window.
    watchWindow_->Hide();
    watchWindow_->Destroy();
    watchWindow_ = nullptr;
    if (openOutput_ != nullptr)
        openOutput_->Show();
    Layout();
}

void AppFrame::ShowLuaDebugOutput()
{
    if (luaLog_ == nullptr)
        return;
    wxFrame* logFrame = luaLog_->GetFrame();
    // Placed only once, and only while hidden, so a position the user chose later is kept.
    if (logFrame != nullptr && !logFrame->IsShown() && !luaLogPlaced_) {
        // Beside this view, not at the display's top-left over the server's window.
        // A window manager places a new window by its own rule unless the position
        // is set again once the window is mapped.
        const wxRect view = GetRect();
        const wxSize display = wxGetDisplaySize();
        const qvx::common::GeometryRect placed =
            PlaceBeside({view.x, view.y, view.width, view.height}, logFrame->GetSize().x, logFrame->GetSize().y,
                        display.x, display.y);
        logFrame->SetSize(placed.width, placed.height);
        luaLogPlaced_ = true;
        qvx::common::ShowAtPosition(logFrame, wxPoint(placed.x, placed.y));
        return;
    }
    luaLog_->Show();
}

void AppFrame::OnScriptChosen(wxCommandEvent&)
{
    const wxString chosen = GetSelectedScript();
    if (chosen == loadedScript_)
        return;
    // After a failed load the old script is still the one that runs, so the selector goes back to
    // its name.
    if (!LoadScript(chosen)) {
        wxLogError(_("The script '%s' could not be read."), chosen);
        scriptSelector_->SetStringSelection(loadedScript_);
    }
}

void AppFrame::OnDropCommand(wxCommandEvent& event)
{
    ImportScript(event.GetString());
}

void AppFrame::OnNewEditScript(wxCommandEvent&)
{
    const wxString selected = GetSelectedScript();
    // The selector is empty when neither the requested nor the default script could be read; the
    // editor then gets the kept default name.
    scripts_->OpenScriptInEditor(selected.empty() ? loadedScript_ : selected);
}

void AppFrame::OnShowScriptError(wxCommandEvent&)
{
    scripts_->ShowScriptError(scriptError_);
    // With no error text left there is nothing to open, so the button goes as well.
    if (scriptError_.empty())
        SetScriptStatus("");
}

void AppFrame::OnOpenWatchWindow(wxCommandEvent&)
{
    OpenWatchWindow();
}

void AppFrame::OnCloseWatchWindow(wxCommandEvent&)
{
    CloseWatchWindow();
}

void AppFrame::OnLuaDebugOutput(wxCommandEvent&)
{
    ShowLuaDebugOutput();
}

} // namespace qvx::app::dataview
