/*
 * Carries out the actions that replace the record or the project, by way of numeric follow-up
 * codes. The public entry points mostly reduce to a code and a text given to AskThenRun, which
 * either calls RunFollowUp at once or hands the code to a save. RunFollowUp is thus the one place
 * where a code becomes a window call, on both paths. Close asks its question itself, and a
 * start-up file skips the question. Nothing is kept here between calls: the pending action travels
 * with the save.
 */
#include "server/core/RecordActions.h"

#include "libqvxcommon/core/AppConstants.h"
#include "libqvxcommon/files/FreeFileName.h"
#include "server/core/RecordControl.h"

namespace qvx::server {

namespace {

std::string RecordExtension()
{
    return common::AppConstants::Instance().RecordExtension().utf8_string();
}

std::string ProjectExtension()
{
    return common::AppConstants::Instance().ProjectExtension().utf8_string();
}

} // namespace

// `extension` is given without its dot, while the split-off part is compared with it.
bool RecordActions::HasExtension(const std::string& path, const std::string& extension)
{
    std::string stem, ext;
    common::SplitExtension(path, stem, ext);
    return ext == "." + extension;
}

std::string RecordActions::ProjectRecordFileName(const std::string& projectPath)
{
    std::string stem, ext;
    common::SplitExtension(projectPath, stem, ext);
    return stem + "." + RecordExtension();
}

// True means the user has already been told, so the caller just returns.
bool RecordActions::RefusedWhileSaving()
{
    if (!ui_.SaveRunning())
        return false;
    ui_.ShowMessage("The record is being saved. Please try again when the save has ended.");
    return true;
}

void RecordActions::AskThenRun(int followUp, const std::string& text, bool saveAsProject)
{
    if (RefusedWhileSaving())
        return;
    if (ui_.HasUnsavedData()) {
        switch (ui_.AskSaveUnsavedData()) {
            // Leaves only the switch: the action then runs at the end of the method, without a
            // save.
            case kAnswerNo: break;
            case kAnswerYes:
                if (saveAsProject) {
                    // Done means no save is under way that would run the follow-up later, so it
                    // runs here. For Pending it must not: the action would replace the record
                    // while the save still reads it.
                    if (ui_.SaveProjectAs(followUp, text) == ProjectSave::Done)
                        RunFollowUp(followUp, text);
                    return;
                } else {
                    // The code goes along with the save instead of being run here; an empty path
                    // drops both the save and the action.
                    const std::string path = ui_.AskPath(FileKind::SaveRecord, "Save record as...");
                    if (!path.empty())
                        ui_.SaveRecord(path, followUp, text);
                    return;
                }
            default: return;
        }
    }
    RunFollowUp(followUp, text);
}

void RecordActions::OpenFile(const std::string& path)
{
    // A path with neither extension is ignored without a message.
    if (HasExtension(path, RecordExtension()))
        AskThenRun(kFollowUpOpenRecord, path, false);
    else if (HasExtension(path, ProjectExtension()))
        AskThenRun(kFollowUpOpenProject, path, true);
}

void RecordActions::OpenRecordWithDialog()
{
    // The path is still unknown, hence the empty text: the file dialog opens in RunFollowUp, after
    // the unsaved-data question is settled.
    AskThenRun(kFollowUpOpenRecordDialog, {}, false);
}

void RecordActions::OpenProjectWithDialog()
{
    AskThenRun(kFollowUpOpenProjectDialog, {}, true);
}

void RecordActions::OpenExampleProject()
{
    AskThenRun(kFollowUpOpenExample, {}, true);
}

void RecordActions::NewRecord()
{
    AskThenRun(kFollowUpNewRecord, {}, false);
}

void RecordActions::NewProject()
{
    AskThenRun(kFollowUpNewSession, {}, true);
}

void RecordActions::OpenRecentFile(const std::string& path)
{
    // Tested before the unsaved-data question, so nobody is asked to save for a file that is gone.
    if (!ui_.FileExists(path)) {
        if (ui_.AskRemoveRecentFile(path))
            ui_.RemoveRecentFile(path);
        return;
    }
    OpenFile(path);
}

void RecordActions::Close()
{
    // Unlike the other actions, closing during a save is dropped without a message.
    if (ui_.SaveRunning())
        return;
    if (ui_.HasUnsavedData()) {
        switch (ui_.AskSaveUnsavedData()) {
            case kAnswerNo: break;
            case kAnswerYes: {
                const std::string project = ui_.ProjectName();
                // An open project names the file without a dialog: "/data/run1" gives
                // "/data/run1." plus the record extension.
                const std::string path = project.empty() ? ui_.AskPath(FileKind::SaveRecord, "Save recorded data as...")
                                                         : project + "." + RecordExtension();
                if (path.empty())
                    return;
                // Only now, with the path known: a cancelled dialog has left a running recording
                // untouched.
                ui_.StopRecordForSave();
                ui_.SaveRecord(path, kFollowUpClose, {});
                return;
            }
            default: return;
        }
    }
    ui_.CloseFrame();
}

// Asks nothing about unsaved data, since that is settled by the time a code gets here.
// kFollowUpNone and unknown codes do nothing.
void RecordActions::RunFollowUp(int followUp, const std::string& text)
{
    switch (followUp) {
        case kFollowUpStartRecord: ui_.StartRecord(); break;
        case kFollowUpOpenRecord: ui_.OpenRecord(text); break;
        case kFollowUpOpenProject: OpenProjectAndRecord(text, true); break;
        case kFollowUpOpenRecordDialog: {
            const std::string path = ui_.AskPath(FileKind::OpenRecord, "Open a record file...");
            if (!path.empty())
                ui_.OpenRecord(path);
            break;
        }
        case kFollowUpOpenProjectDialog:
        case kFollowUpOpenExample: {
            const bool example = followUp == kFollowUpOpenExample;
            const std::string path = ui_.AskPath(example ? FileKind::OpenExample : FileKind::OpenProject,
                                                 example ? "Open an example project..." : "Open a project file...");
            if (!path.empty())
                OpenProjectAndRecord(path, true);
            break;
        }
        case kFollowUpNewRecord: ui_.NewRecord(); break;
        case kFollowUpNewSession: ui_.NewSession(); break;
        case kFollowUpClose: ui_.CloseFrame(); break;
        default: break;
    }
}

bool RecordActions::OpenProjectAndRecord(const std::string& path, bool addToRecentFiles)
{
    if (!ui_.LoadProject(path, addToRecentFiles)) {
        // A project the user named: say so rather than go on with another.
        ui_.ShowMessage("The project " + path + " cannot be loaded: it is missing, unreadable or not a project.");
        return false;
    }
    // The result of opening the record does not count: the project is loaded either way, and a
    // missing record file is no error.
    const std::string record = ProjectRecordFileName(path);
    if (ui_.FileExists(record))
        ui_.OpenRecord(record);
    return true;
}

bool RecordActions::OpenStartupFile(const std::string& path)
{
    if (HasExtension(path, ProjectExtension()))
        return OpenProjectAndRecord(path, true);
    if (HasExtension(path, RecordExtension()))
        return ui_.OpenRecord(path);
    return false;
}

} // namespace qvx::server
