// The main window's record files and projects: saving on the save thread,
// opening (also a file of another model), the close with its save, projects
// and the session.
#include "server/gui/MyFrame.h"
#include "server/gui/MyFrameLinks.h"
#include "server/gui/ServerMenus.h"
#include "server/gui/StatusPanel.h"

#include "device/Analyzer.h"
#include "device/AnalyzerModels.h"
#include "libqvxcommon/core/AppConstants.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/core/StopSignals.h"
#include "libqvxcommon/core/TextEncoding.h"
#include "libqvxcommon/core/WindowGeometry.h"
#include "libqvxcommon/files/FilePaths.h"
#include "libqvxcommon/files/FreeFileName.h"
#include "libqvxcommon/files/ProgramStart.h"
#include "libqvxcommon/files/ReadWholeFile.h"
#include "libqvxcommon/gui/WindowPlace.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "server/core/AnalyzerSetup.h"
#include "server/core/KeptRecordNote.h"
#include "server/core/RecordFileOpen.h"
#include "server/core/RecordStore.h"
#include "server/core/SharedRecord.h"
#include "server/core/StartupOptions.h"
#include "server/dialogs/BookmarksDialog.h"
#include "server/dialogs/qvxProgressDialog.h"
#include "server/dialogs/wxVetoDialog.h"
#include "server/settings/HeaderSettings.h"
#include "server/settings/SignalNamePublisher.h"

#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace qvx::server {

namespace {

// Only the last extension goes: "/data/run.2.qvxlog" gives "run.2".
std::string NameWithoutFolderAndExtension(const std::string& path)
{
    return std::filesystem::path(path).stem().string();
}

// Holds the pump off while a record is replaced: the update events of nested
// loops (progress dialogs) must not run it half-way through.
class PumpHold {
public:
    // was_ takes the old value before the body clears the flag. The flag is held by reference, so
    // it has to outlive this object.
    explicit PumpHold(bool& enabled) : enabled_(enabled), was_(enabled) { enabled_ = false; }
    // Puts back the former value rather than true, so a hold inside another one, or inside a close
    // that has already stopped the pump, does not start it too early.
    ~PumpHold() { enabled_ = was_; }

private:
    bool& enabled_;
    bool was_;
};

// The window keys of a project: main window and regions window placement.
constexpr const char* kMainGeometryKey = "ControlSettings.Display.Geometry";
constexpr const char* kRegionsGeometryKey = "ControlSettings.Bookmarks.Geometry";
// Holds "1" or "0". LoadProject opens the regions window on "1" only, so a project without the key
// leaves it as it is.
constexpr const char* kRegionsShownKey = "ControlSettings.Bookmarks.ShowOnStart";

// "WxH+X+Y": the client size and the frame's position, the terms the text is
// put back in, so that a saved place comes back as it was and saves the same
// again. A window partly off the left or top edge is written at 0 so the text
// reads back.
std::string GeometryText(const wxTopLevelWindow& window)
{
    // A frame at -20, 40 with a client area of 800 by 600 is written as 800x600+0+40.
    const wxRect r = common::FramePlace(window);
    return common::WindowGeometry(std::max(0, r.x), std::max(0, r.y), r.width, r.height).ToText();
}

// A placement from a project (text from another user's file): only a whole
// "WxH+X+Y", fitted onto the display; anything else leaves the window alone.
void PlaceWindow(wxTopLevelWindow& window, const std::string& text)
{
    // An absent key reads as empty text and is turned down before parsing; a width or height of
    // zero is refused as well, since the window could not be used at that size.
    common::WindowGeometry geometry;
    if (!text.empty() && geometry.FromArgument(wxString::FromUTF8(text)) && geometry.Rect().width > 0 &&
        geometry.Rect().height > 0)
        common::PlaceFrame(window, wxRect(geometry.Position(), geometry.Size()));
}

} // namespace

// The save control and the record actions get this object as their callback interface.
// frame.store_ is dereferenced here, so the store must exist before a FileLink is made. The recent
// files go into the first menu of the menu bar; without a menu bar the list gets a null menu.
MyFrame::FileLink::FileLink(MyFrame& frame)
    : frame_(frame), saves_(*frame.store_, *this), actions_(*this), dialogs_(MakeFileDialogFactory()),
      recent_(frame.GetMenuBar() ? frame.GetMenuBar()->GetMenu(0) : nullptr, _("Recent Records/Projects"),
              kRecentMenuId, kRecentFileCount)
{
}

MyFrame::FileLink::~FileLink()
{
    // progress_ is a plain pointer, so a window still open at this point has to be taken down by
    // hand.
    EndSaveProgress();
}

std::string MyFrame::FileLink::ExamplesFolder() const
{
    // The installed data (or the source tree's data folder in a build tree).
    return common::GetInstalledDataFolder().utf8_string() + "/examples/";
}

// --- SaveUi ----------------------------------------------------------------

void MyFrame::FileLink::PostToGui(std::function<void()> call)
{
    // CallAfter queues the call for the GUI thread. The save runs on a thread of its own, and
    // wxWidgets windows may be touched from the GUI thread only.
    frame_.CallAfter(std::move(call));
}

void MyFrame::FileLink::SaveBegins()
{
    // Closes a window left from an earlier save; the assignment below would otherwise lose the
    // pointer to it.
    EndSaveProgress();
    progress_ = new qvxProgressDialog(_("Save recorded data"), _("Data storage in progress..."), 100);
    // No recording starts, pauses or stops under a running save.
    EnableRecordButtons(frame_.toolbar_, false);
}

bool MyFrame::FileLink::SaveProgress(int percent)
{
    // The bar is held at 99, as the window is taken down by SaveEnds and not by reaching its
    // maximum. Without a window the answer is true, so the save goes on.
    return progress_ == nullptr || progress_->Update(std::min(percent, 99));
}

void MyFrame::FileLink::SaveEnds()
{
    EndSaveProgress();
    // SaveBegins switched the buttons off as a group; here each gets the setting that fits the
    // present record and link state, which is not simply on.
    UpdateRecordButtons(frame_.toolbar_, frame_.control_->RecordState(), frame_.control_->LinkState(),
                        frame_.IsOffline());
}

void MyFrame::FileLink::EndSaveProgress()
{
    if (progress_ == nullptr)
        return;
    // Hidden first, because Destroy may delete the window only later. The null pointer makes a
    // second call return at once, which SaveBegins, SaveEnds and the destructor rely on.
    progress_->Hide();
    progress_->Destroy();
    progress_ = nullptr;
}

void MyFrame::FileLink::SaveCompleted(const SaveRequest& request, const SaveOutcome& outcome)
{
    // A record saved under a project leaves the project's name to the views.
    const std::string saved = NameWithoutFolderAndExtension(outcome.path);
    if (projectName_.empty())
        frame_.SetFileTitle(saved);
    else
        frame_.SetTitle(wxString::FromUTF8(saved));
    // The follow-up comes last, because it may replace the record or close the window that the
    // lines above still use.
    actions_.RunFollowUp(request.followUp, request.followUpText);
}

// The request's follow-up is not run. A new record or a close that was waiting for this save would
// otherwise drop data that has not been written.
void MyFrame::FileLink::SaveFailed(const SaveRequest&, const SaveOutcome& outcome)
{
    ShowMessage("The record could not be saved to " + outcome.path + ":\n" + outcome.error);
}

bool MyFrame::FileLink::StartSave(const SaveRequest& request)
{
    // The header is built here, before the save thread starts, from the shared information as it
    // is now. A true result means only that the save has begun; how it ended arrives through
    // SaveCompleted or SaveFailed.
    common::RecordHeaderBlock block{};
    bool shortened = false;
    const common::LogInfo& info = frame_.shared_->Info();
    if (!BuildSaveHeader(frame_.control_->Header(), info, frame_.firmwareVersionText_,
                         frame_.store_->Array().Count() == 0, block, shortened)) {
        ShowMessage("The record header cannot be written: the region names are too long.");
        return false;
    }
    if (shortened)
        ShowMessage("The region names are too long for the record file; they are saved shortened.");
    std::string error;
    switch (saves_.Start(request, block, error)) {
        case SaveControl::StartResult::Started: return true;
        // A running save is left alone and the new request is dropped. An autosave reports that on
        // stderr, since nobody asked for it and a box would interrupt the user; a save the user
        // asked for gets the box.
        case SaveControl::StartResult::Busy:
            if (request.autosave)
                std::cerr << "qvx_serv: autosave skipped, a save is running\n";
            else
                ShowMessage("The record is being saved already. Please try again when that save has ended.");
            return false;
        case SaveControl::StartResult::NoFreeName:
            ShowMessage("No autosave file can be made for " + request.path + ": " + error);
            return false;
    }
    // Reached only for a result that the switch does not list; it counts as not started.
    return false;
}

// Writes on the calling thread and returns when the file is complete or has failed, because the
// window closes right afterwards. savedNowTo_ and savedNowError_ carry the place and the error to
// KeepUnsavedRecord.
bool MyFrame::FileLink::SaveNow(const std::string& name)
{
    common::RecordHeaderBlock block{};
    bool shortened = false;
    if (!BuildSaveHeader(frame_.control_->Header(), frame_.shared_->Info(), frame_.firmwareVersionText_, false, block,
                         shortened))
        return false;
    std::string error;
    const std::string path = ReserveAutosaveFile(name, error);
    // Without a free name nothing is written, and the reason is kept for the message of
    // KeepUnsavedRecord.
    if (path.empty()) {
        savedNowTo_.clear();
        savedNowError_ = error;
        return false;
    }
    wxProgressDialog progress(_("Save recorded data"), _("Data storage in progress..."), 100, &frame_,
                              wxPD_CAN_ABORT | wxPD_AUTO_HIDE);
    const SaveOutcome outcome = WriteRecordFile(
        path, block, frame_.store_->Array(), 16384, [&progress](std::uint32_t written, std::uint32_t count) {
            // 50 of 200 events give 25 percent, and an empty record counts as 100 instead of
            // dividing by zero. The cap of 99 matters with wxPD_AUTO_HIDE: at 100 the dialog would
            // vanish before the write has returned.
            const int percent = count == 0 ? 100 : static_cast<int>(100.0 * written / count);
            return progress.Update(std::min(percent, 99));
        });
    savedNowTo_ = path;
    savedNowError_ = outcome.error;
    // A write that failed or was cancelled must not leave a broken file under the reserved name.
    if (!outcome.IsSaved())
        ::unlink(path.c_str());
    return outcome.IsSaved();
}

// --- RecordActionsUi -------------------------------------------------------

bool MyFrame::FileLink::HasUnsavedData()
{
    // False does not mean that everything is saved: the warning setting and ignoreUnsavedData both
    // silence the question. OnClose therefore asks the store itself when it decides whether to
    // keep a recording.
    return (frame_.store_->HasUnsavedEvents() || saves_.RegionsChanged()) && frame_.settings_.UnsavedDataWarning() &&
        !frame_.options_.ignoreUnsavedData;
}

int MyFrame::FileLink::AskSaveUnsavedData()
{
    return server::AskSaveUnsavedData(&frame_);
}

std::string MyFrame::FileLink::AskPath(FileKind kind, const std::string& title)
{
    return dialogs_->AskPath(&frame_, kind, title, ExamplesFolder());
}

bool MyFrame::FileLink::SaveRecord(const std::string& path, int followUp, const std::string& followUpText)
{
    // The last field marks a save that is no autosave, so StartSave reports a busy save in a
    // message box.
    return StartSave(SaveRequest{path, followUp, followUpText, false});
}

ProjectSave MyFrame::FileLink::SaveProjectAs(int followUp, const std::string& followUpText)
{
    // The view states and settings go into the project before the path is asked for. Cancelling
    // the dialog leaves them in memory and writes no file.
    frame_.views_->CollectViewStates();
    SaveSessionSettings();
    const std::string path = AskPath(FileKind::SaveProject, "Save project as...");
    if (path.empty())
        return ProjectSave::Cancelled;
    if (!frame_.project_->Save(path)) {
        ShowMessage("The project cannot be saved to " + path + ".");
        return ProjectSave::Cancelled;
    }
    std::string stem, extension;
    common::SplitExtension(path, stem, extension);
    projectName_ = stem;
    frame_.PublishProjectName();
    // Without events there is no record file to write, so the project is complete at once and the
    // follow-up is not run here.
    if (frame_.store_->Array().Count() == 0)
        return ProjectSave::Done;
    // Pending means that SaveCompleted will run the follow-up once the record is written. A record
    // save that cannot start gives Cancelled, although the project file is already there.
    return SaveRecord(RecordActions::ProjectRecordFileName(path), followUp, followUpText) ? ProjectSave::Pending
                                                                                          : ProjectSave::Cancelled;
}

bool MyFrame::FileLink::SaveRunning()
{
    return saves_.Running();
}

bool MyFrame::FileLink::FileExists(const std::string& path)
{
    // The overload with an error code does not throw: a path that is missing or cannot be read
    // gives false, and so does a folder.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

bool MyFrame::FileLink::OpenRecord(const std::string& path)
{
    // The path enters the recent list only after the file was opened.
    if (!OpenRecordFile(path, false))
        return false;
    AddRecentFile(path);
    return true;
}

void MyFrame::FileLink::NewRecord()
{
    frame_.store_->ClearRecord();
    frame_.store_->ClearRegions();
    // Reset after the clearing, since an empty region table belongs to the new record and is no
    // edit to be saved.
    saves_.SetRegionsChanged(false);
    frame_.control_->RefreshHeader();
    frame_.SetTitle(_("New Record"));
}

void MyFrame::FileLink::NewSession()
{
    // The views are closed before their entries are dropped from the project, while the entries
    // still match what is open.
    frame_.views_->CloseViews();
    frame_.project_->Remove("OpenViews");
    // With an empty project name, SaveCompleted sets the file title from the next saved record
    // again.
    projectName_.clear();
    NewRecord();
}

void MyFrame::FileLink::StartRecord()
{
    frame_.control_->OnRecordControl(kCommandStart);
}

void MyFrame::FileLink::CloseFrame()
{
    // CloseViews below can wait for seconds while it polls the views, and a second close may
    // arrive in that time. The flag makes that one return.
    if (closing_)
        return;
    closing_ = true;
    frame_.views_->CloseViews();
    // The session is saved silently, without the confirmation that the menu command shows.
    if (ClosingSavesSession(frame_.options_))
        SaveSession(false);
    // Destroy does not delete the frame at once, which is why OnClose can still set a member of it
    // after this has run.
    frame_.Destroy();
}

bool MyFrame::FileLink::AskRemoveRecentFile(const std::string& path)
{
    return wxMessageBox(wxString::FromUTF8(path) + _("\ndoesn't exit any more\nDo you want it removed from this list?"),
                        _("File not found"), wxYES_NO, &frame_) == wxYES;
}

void MyFrame::FileLink::RemoveRecentFile(const std::string& path)
{
    recent_.Remove(wxString::FromUTF8(path));
}

void MyFrame::FileLink::AddRecentFile(const std::string& path)
{
    // A listed path keeps its place.
    recent_.Add(wxString::FromUTF8(path));
}

std::vector<std::string> MyFrame::FileLink::RecentFiles() const
{
    std::vector<std::string> files;
    for (const wxString& path : recent_.GetPaths())
        files.push_back(path.utf8_string());
    return files;
}

std::string MyFrame::FileLink::RecentFileOf(int command) const
{
    return recent_.PathOfId(command).utf8_string();
}

void MyFrame::FileLink::ShowMessage(const std::string& text)
{
    // Written to stderr first, because the message box blocks until somebody answers it.
    std::cerr << "qvx_serv: " << text << '\n';
    wxMessageBox(wxString::FromUTF8(text), _("qvx_serv"), wxOK | wxICON_WARNING, &frame_);
}

std::string MyFrame::FileLink::ProjectName()
{
    return projectName_;
}

void MyFrame::FileLink::StopRecordForSave()
{
    if (frame_.control_->RecordState() == kStopped)
        return;
    if (frame_.analyzer_->SendStop())
        FlushCommandLog();
    // The state is set to stopped whether or not the stop command could be sent, so a save is not
    // held up by an analyzer that does not answer.
    frame_.control_->SetRecordStateForSave(kStopped);
}

// --- opening ---------------------------------------------------------------

bool MyFrame::FileLink::OpenRecordFile(const std::string& path, bool atStartup)
{
    const std::int32_t model = frame_.analyzer_->ModelCode();
    // The file is checked before anything is replaced: the refusals in this switch leave the
    // present record, title and regions as they were.
    const RecordFileCheck check = CheckRecordFile(path, model);
    switch (check.verdict) {
        case RecordFileCheck::Verdict::Loadable: break;
        case RecordFileCheck::Verdict::CannotOpen:
            ShowMessage("The record file " + path + " cannot be opened: " + check.error);
            return false;
        case RecordFileCheck::Verdict::Damaged:
            wxMessageBox(_("The record file you want to load is damaged \nor no valid analyzer record file!"),
                         _("Invalid or corrupted record file!"), wxOK | wxSTAY_ON_TOP, &frame_);
            return false;
        case RecordFileCheck::Verdict::OtherModel: {
            const std::string name = device::AnalyzerModelName(check.model);
            // At start-up no restart is offered. The message names the option that selects the
            // other model, and the caller goes on without this file.
            if (atStartup) {
                ShowMessage("The record file " + path + " was made with a " + name + " analyzer. Start qvx_serv -o " +
                            name + " to show it.");
                return false;
            }
            wxString question = _("The record file you want to load was made with a different\n%TYPE% analyzer.\nTo "
                                  "show the record properly we must restart the program\nwith the current type in "
                                  "offline mode!\nDo you want to continue in offline mode?");
            question.Replace("%TYPE%", wxString::FromUTF8(name));
            // Both answers end in false. After Yes it is the newly started program that opens the
            // file, not this window.
            if (wxMessageBox(question, _("Record file from different analyzer!"), wxYES_NO | wxSTAY_ON_TOP, &frame_) ==
                wxYES)
                RestartForRecordType(name, path);
            return false;
        }
    }

    // From here on the shared record is being replaced. The hold ends when the method returns, on
    // whichever path.
    PumpHold hold(frame_.pumpEnabled_);
    frame_.SetFileTitle(NameWithoutFolderAndExtension(path));
    std::error_code sizeError;
    const auto bytes = std::filesystem::file_size(path, sizeError);
    // The range is an estimate at 24 bytes per event: a file of 2,400 bytes gives 101. Adding 1
    // keeps it above zero for an empty file, the cap keeps it within an int, and an unknown size
    // gives 1.
    const int total = sizeError ? 1 : static_cast<int>(std::min<std::uintmax_t>(bytes / 24 + 1, 1u << 30));
    wxProgressDialog progress(_("Open file progress"), _("loading recorded data..."), total, &frame_,
                              wxPD_CAN_ABORT | wxPD_AUTO_HIDE | wxPD_REMAINING_TIME);
    // The dialog is redrawn a few times a second, not for every block: a
    // record read where it lies comes in faster than a dialog draws.
    auto shown = std::chrono::steady_clock::now();
    // Keeps the dialog's last answer, which the callback returns for the blocks that come between
    // two redraws.
    bool going = true;
    const LoadOutcome outcome = LoadRecordFile(
        path, check.hasHeader, *frame_.store_, [&progress, &shown, &going, total](std::uint64_t read, std::uint64_t) {
            // A stop signal ends the load as the dialog's Cancel does.
            if (common::IsStopRequested())
                return false;
            const auto now = std::chrono::steady_clock::now();
            if (now - shown < std::chrono::milliseconds(100))
                return going;
            shown = now;
            // The count is cut to the dialog's range, because total is only an estimate and Update
            // does not accept a value above its maximum.
            going = progress.Update(static_cast<int>(std::min<std::uint64_t>(read, static_cast<std::uint64_t>(total))));
            return going;
        });
    progress.Hide();
    common::LogInfo& info = frame_.shared_->Info();
    // The file passed the check but could not be opened for loading, so there is no header to
    // apply.
    if (outcome.status == LoadOutcome::Status::CannotOpen) {
        ShowMessage(LoadFailureText(outcome, path));
        return false;
    }
    // A file without a header brings no regions, so those of the record shown before have to go.
    if (outcome.hasHeader)
        ApplyHeader(outcome.header, path);
    else
        frame_.store_->ClearRegions();
    // The regions now match the file; filling the table must not count as an edit that needs
    // saving.
    saves_.SetRegionsChanged(false);
    info.IncrementSettingsCounter();
    // The panel shows what was opened, not the last recording.
    frame_.panel_->ShowOpenedRecord(static_cast<int>(info.GetLastEventTime() / 1'000'000'000));
    if (!outcome.IsComplete()) {
        // After a stop signal nobody may be there to answer a box, so the text goes to stderr
        // alone.
        if (common::IsStopRequested())
            std::cerr << "qvx_serv: " << LoadFailureText(outcome, path) << '\n';
        else
            ShowMessage(LoadFailureText(outcome, path));
        // A load cut short by a full record or by a cancel counts as opened, as the part that was
        // read is now the record. Other incomplete loads return false, even though the header has
        // been applied by then.
        return outcome.status == LoadOutcome::Status::RecordFull || outcome.status == LoadOutcome::Status::Aborted;
    }
    return true;
}

void MyFrame::FileLink::ApplyHeader(const common::RecordHeader& header, const std::string& path)
{
    // The settings are read first, because ApplyLoadedSettings at the end passes them on to the
    // panel, the shared information and the analyzer.
    app::ReadHeaderSettings(header, frame_.settings_);

    common::LogInfo& info = frame_.shared_->Info();
    info.SetInitialLineState(header.Vls(), header.Lls());
    std::uint32_t start = header.StartTime();
    struct stat st {};
    // A header with start time 0 gets the file's modification time instead. If stat fails too, the
    // 0 stays.
    if (start == 0 && ::stat(path.c_str(), &st) == 0)
        start = static_cast<std::uint32_t>(st.st_mtime);
    info.SetRecordStartTime(start);
    ApplyHeaderRegions(header, info);
    frame_.control_->SetHeader(header);
    // The window is filled from the shared table, so this has to come after ApplyHeaderRegions.
    frame_.RefillRegions();
    // The next recording runs with the line the panel now shows.
    frame_.ApplyLoadedSettings();
}

void MyFrame::FileLink::RestartForRecordType(const std::string& modelName, const std::string& path)
{
    // The views and the session are dealt with before the other program starts, in the same order
    // as in CloseFrame.
    frame_.views_->CloseViews();
    if (ClosingSavesSession(frame_.options_))
        SaveSession(false);
    const common::ProgramStartResult started =
        common::StartToolChainProgram("qvx_serv", RestartArguments(modelName, path, frame_.options_.language));
    // A failed start keeps this window open, so the user is not left without a program. The frame
    // goes only once the new process exists.
    if (!started.started) {
        ShowMessage(started.error);
        return;
    }
    frame_.Destroy();
}

// --- projects and session --------------------------------------------------

std::string MyFrame::FileLink::DefaultProjectPath() const
{
    // Each pairing of description and serial number has its own default project: "Unit" with
    // serial 42 gives the name "Unit-42" plus the project extension.
    return UserDataFolder() + "/Defaults/" + frame_.device_.description + "-" + frame_.device_.serialNumber + "." +
        common::AppConstants::Instance().ProjectExtension().utf8_string();
}

bool MyFrame::FileLink::LoadProject(const std::string& path, bool addToRecentFiles)
{
    // The running views belong to the old project and must be gone before Load replaces its
    // entries. They stay closed when the load fails.
    frame_.views_->CloseViews();
    if (!frame_.project_->Load(path))
        return false;
    frame_.settings_.ReadFrom(*frame_.project_, "ControlSettings");
    // Oldest first, so the list keeps its order from session to session.
    const std::vector<std::string> stored = frame_.settings_.RecentFiles();
    // Stored as A, B, C with A the newest, the paths are added as C, B, A, which leaves A on top
    // of an empty list.
    for (auto it = stored.rbegin(); it != stored.rend(); ++it)
        AddRecentFile(*it);
    // False for the default project at start-up: the user did not choose it by name, so it gives
    // the session no project name and does not enter the recent list.
    if (addToRecentFiles) {
        std::string extension;
        common::SplitExtension(path, projectName_, extension);
    }
    // The views started again find the loaded line in the record information.
    frame_.ApplyLoadedSettings();
    frame_.PublishProjectName();
    frame_.ReopenViews();
    PlaceWindow(frame_, frame_.project_->GetString(kMainGeometryKey));
    PlaceWindow(*frame_.regions_, frame_.project_->GetString(kRegionsGeometryKey));
    if (frame_.project_->GetString(kRegionsShownKey) == "1")
        frame_.ShowRegions();
    // Added after the stored entries, so a path not yet listed comes in as the newest.
    if (addToRecentFiles)
        AddRecentFile(path);
    if (frame_.project_->GetString("ControlSettings.Record.MasterMode") == "1") {
        // The link state is set even if the command below cannot be sent.
        frame_.control_->SetLinkState(kLinkMaster);
        if (frame_.analyzer_->SendMasterMode(true))
            FlushCommandLog();
    }
    return true;
}

// Changes the project in memory only; SaveProjectAs and SaveSession write the file afterwards. The
// recent files go into settings_ first, because WriteTo copies them from there.
void MyFrame::FileLink::SaveSessionSettings()
{
    frame_.settings_.SetRecentFiles(RecentFiles());
    frame_.settings_.WriteTo(*frame_.project_, "ControlSettings");
    frame_.project_->PutString(kMainGeometryKey, GeometryText(frame_));
    frame_.project_->PutString(kRegionsGeometryKey, GeometryText(*frame_.regions_));
    frame_.project_->PutString(kRegionsShownKey, frame_.regions_->IsShown() ? "1" : "0");
}

bool MyFrame::FileLink::SaveSession(bool showMessage)
{
    const std::string path = DefaultProjectPath();
    frame_.project_->ListChildren("OpenViews");
    if (frame_.settings_.SaveSettings()) {
        frame_.views_->CollectViewStates();
        SaveSessionSettings();
    } else {
        // With the saving of settings switched off, the project is read back from its file. That
        // drops this session's changes, so the Save below writes the stored values again.
        frame_.project_->Load(path);
    }
    // Written in both cases. Otherwise switching the option off would itself be lost, and the next
    // session would save again.
    frame_.project_->PutString("ControlSettings.General.SaveSettings", frame_.settings_.SaveSettings() ? "1" : "0");
    std::error_code error;
    // The error is not looked at here: if the folder is missing, the Save below fails and its
    // result is returned.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    const bool saved = frame_.project_->Save(path);
    if (saved && showMessage)
        wxMessageBox(_("Default settings are updated sucessfully"), _("Save presettings"), wxOK | wxICON_INFORMATION,
                     &frame_);
    return saved;
}

void MyFrame::FileLink::OpenAtStartup(const std::string& fileParameter)
{
    // -e: an empty session, without the globals, the default project (and
    // its views) or the file named on the command line.
    if (frame_.options_.startEmpty)
        return;
    const std::string globals = UserDataFolder() + "/Defaults/globals.qvxprj";
    if (FileExists(globals))
        defaults_.Load(globals);
    bool opened = false;
    // A record file is opened with atStartup set, so one from another model gives a message
    // instead of a restart. Other file names go to the record actions.
    if (RecordActions::HasExtension(fileParameter, "qvxlog")) {
        opened = OpenRecordFile(fileParameter, true);
        if (opened)
            AddRecentFile(fileParameter);
    } else if (!fileParameter.empty()) {
        opened = actions_.OpenStartupFile(fileParameter);
    }
    // Used when no file was named and also when the named one could not be opened, so the session
    // does not begin without settings.
    if (!opened)
        LoadProject(DefaultProjectPath(), false);
}

// --- the close -------------------------------------------------------------

namespace {

// The note of records kept at a close nobody could answer, in the user data
// folder; the next start shows it once and removes it.
std::string KeptRecordsNote()
{
    return UserDataFolder() + "/kept-records.txt";
}

} // namespace

void MyFrame::FileLink::KeepUnsavedRecord(bool tellNextStart)
{
    // The recording has to end first, so that the events being written no longer grow in number.
    StopRecordForSave();
    const std::string autosave = frame_.control_->AutosaveFileName();
    std::string where;
    const bool saved = SaveNow(autosave);
    if (saved) {
        where = savedNowTo_;
        std::cerr << "qvx_serv: the unsaved record is saved to " << where << '\n';
    } else {
        // The record file itself is kept, renamed so that no start-up
        // clean-up takes it for a leftover.
        const std::string folder = std::filesystem::path(frame_.shared_->RecordFile()).parent_path().string();
        std::string error;
        // The name is reserved in the record file's own folder. Nothing is moved here;
        // KeptRecordFile tells the code that ends the program where the file should go.
        keptRecordFile_ =
            ReserveAutosaveFile(folder + "/" + std::filesystem::path(autosave).filename().string(), error);
        if (keptRecordFile_.empty())
            keptRecordFile_ = frame_.shared_->RecordFile() + ".qvxlog"; // a record file no clean-up takes
        where = keptRecordFile_;
        std::cerr << "qvx_serv: the record could not be saved (" << savedNowError_ << "); it is kept in " << where
                  << '\n';
        // A record that could not be saved is noted for the next start even when the caller did
        // not ask for it, since its file is not where the user would look.
        tellNextStart = true;
    }
    if (!tellNextStart)
        return;
    std::error_code ignored;
    std::filesystem::create_directories(UserDataFolder(), ignored);
    // Appending keeps the lines of earlier sessions that were not shown yet. O_NOFOLLOW makes the
    // open fail on a symbolic link, and mode 0600 lets only the owner read the note.
    const int fd = ::open(KeptRecordsNote().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        const std::string line = KeptRecordNoteLine(saved, where);
        // A line written only in part counts as a failure and leads to the message on stderr
        // below.
        const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
        ::close(fd);
        if (written)
            return;
    }
    std::cerr << "qvx_serv: " << KeptRecordsNote() << " cannot be written\n";
}

void MyFrame::FileLink::ShowKeptRecords()
{
    const std::string note = KeptRecordsNote();
    // Reads at most 65,536 bytes. Without a note, the usual case, ok is false and nothing is
    // shown.
    const common::WholeFile file = common::ReadWholeFile(note, 64u << 10);
    if (!file.ok)
        return;
    ::unlink(note.c_str());
    // The note is already removed from the disk here, so it is not shown twice even if the program
    // ends while the box is open.
    const KeptRecordNote kept = ReadKeptRecordNote(common::ToUtf8Text(file.bytes));
    std::string text;
    if (!kept.saved.empty())
        text += _("The last session ended by a signal. Its unsaved record was saved to:\n").utf8_string() + kept.saved;
    // Both kinds can stand in one note, because several sessions may have added lines; a line
    // break then separates the two texts.
    if (!kept.kept.empty())
        text += (text.empty() ? "" : "\n") +
            _("The last session ended by a signal and its record could not be saved. The record is kept in:\n")
                .utf8_string() +
            kept.kept;
    if (text.empty())
        return;
    std::cerr << "qvx_serv: " << text;
    // On top: the views that the session brings back open after it.
    frame_.CallAfter([this, text] {
        // Runs from the event loop after this method has returned, which is why the lambda holds
        // its own copy of the text.
        wxMessageBox(wxString::FromUTF8(text), _("Unsaved record kept"), wxOK | wxICON_INFORMATION | wxSTAY_ON_TOP,
                     &frame_);
    });
}

void MyFrame::FileLink::OnClose(wxCloseEvent& event)
{
    if (saves_.Running()) {
        // A user's close is refused while a save runs and has to be repeated afterwards. A close
        // that cannot be refused waits for the save instead.
        if (event.CanVeto()) {
            event.Veto();
            return;
        }
        // A stop signal: the save ends first (its file stays whole or as it was).
        saves_.WaitForEnd();
    }
    // Off for the whole close, so that no new events arrive while dialogs and waits run their own
    // event loops.
    frame_.pumpEnabled_ = false;
    // Tested before the check for an unsaved recording, so with this option nothing is asked and
    // nothing is kept.
    if (frame_.options_.exitWithoutSaving) {
        CloseFrame();
        return;
    }
    // A close that cannot be vetoed is taken for a stop signal: no question may be asked on the
    // way out.
    const bool signalled = !event.CanVeto();
    // Only what was recorded here is saved without asking; a record read from
    // a file is still in that file.
    if ((frame_.options_.autostart || signalled) && frame_.store_->HasUnsavedRecording()) {
        // The close goes on whatever the outcome: a record that cannot be saved stays behind as
        // its kept record file.
        KeepUnsavedRecord(signalled);
        CloseFrame();
        return;
    }
    if (signalled) {
        CloseFrame();
        return;
    }
    actions_.Close();
    // Reached when the close was cancelled, or when it waits for a save, and the window then goes
    // on working. If the frame is already on its way out, setting the flag changes nothing in
    // that.
    frame_.pumpEnabled_ = true;
}

// --- MyFrame ---------------------------------------------------------------

std::string MyFrame::AskRecordSavePath(const std::string& title)
{
    return files_->AskPath(FileKind::SaveRecord, title);
}

bool MyFrame::SaveRecord(const std::string& path, int followUp)
{
    // From record control: the autosave at a stop and the save before a new record.
    const bool autosave = followUp == kFollowUpNone;
    // The flag decides how StartSave reports a save that is already running: an autosave is
    // skipped with a line on stderr, another save tells the user.
    return files_->StartSave(SaveRequest{path, followUp, {}, autosave});
}

void MyFrame::OnClose(wxCloseEvent& event)
{
    files_->OnClose(event);
}

bool MyFrame::HasUnsavedData()
{
    return files_->HasUnsavedData();
}

void MyFrame::SetFileDialogs(std::unique_ptr<FileDialogFactory> dialogs)
{
    files_->SetDialogs(std::move(dialogs));
}

void MyFrame::OpenDroppedFile(const wxString& path)
{
    // A file dropped during a recording or a pause is ignored, because opening it would replace
    // the record being made.
    if (control_->RecordState() == kStopped)
        files_->Actions().OpenFile(path.utf8_string());
}

void MyFrame::OnFileCommand(int command)
{
    RecordActions& actions = files_->Actions();
    // Ids 6065 to 6080 stand for the sixteen recent files; 6064 is the submenu itself and matches
    // no case below.
    if (command > kRecentMenuId && command <= kRecentMenuId + kRecentFileCount) {
        const std::string path = files_->RecentFileOf(command);
        // An entry with no file behind it gives an empty path and is ignored.
        if (!path.empty())
            actions.OpenRecentFile(path);
        return;
    }
    switch (command) {
        case kNewRecordId: actions.NewRecord(); break;
        case kNewProjectId: actions.NewProject(); break;
        case kOpenRecordId: actions.OpenRecordWithDialog(); break;
        case kOpenProjectId: actions.OpenProjectWithDialog(); break;
        case kExamplesId: actions.OpenExampleProject(); break;
        case kSaveRecordId: {
            const std::string path = files_->AskPath(FileKind::SaveRecord, "Save record as...");
            // An empty path means that the dialog was cancelled.
            if (!path.empty())
                files_->SaveRecord(path, kFollowUpNone, {});
            break;
        }
        // The result can be ignored, since no follow-up waits for it.
        case kSaveProjectId: files_->SaveProjectAs(kFollowUpNone, {}); break;
        case kSaveDefaultId: files_->SaveSession(true); break;
        default: break;
    }
}

} // namespace qvx::server
