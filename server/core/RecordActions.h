#pragma once

#include <string>

namespace qvx::server {

// The file kinds of the server's file dialog.
enum class FileKind { OpenProject = 0, OpenRecord = 1, SaveProject = 2, SaveRecord = 3, OpenExample = 4 };

// What a project save under a new name did.
enum class ProjectSave {
    Cancelled, // no name chosen: nothing happened
    Pending, // the record is being saved: the follow-up runs when it has ended
    Done, // written, no record to save: the follow-up may run now
};

// What the record and project actions need of the main window.
class RecordActionsUi {
public:
    virtual ~RecordActionsUi() = default;
    // The record differs from the last save or load and the warning is on.
    virtual bool HasUnsavedData() = 0;
    // kAnswerYes (save), kAnswerNo (don't save) or kAnswerCancel.
    virtual int AskSaveUnsavedData() = 0;
    // A path chosen in the file dialog of that kind; empty when cancelled.
    virtual std::string AskPath(FileKind kind, const std::string& title) = 0;
    // Starts saving the record; the follow-up runs only when it completed.
    // False when no save started (the user was told why).
    virtual bool SaveRecord(const std::string& path, int followUp, const std::string& followUpText) = 0;
    virtual ProjectSave SaveProjectAs(int followUp, const std::string& followUpText) = 0;
    virtual bool SaveRunning() = 0;
    virtual bool FileExists(const std::string& path) = 0;
    // Each reports its own failure to the user.
    virtual bool OpenRecord(const std::string& path) = 0;
    virtual bool LoadProject(const std::string& path, bool addToRecentFiles) = 0;
    virtual void NewRecord() = 0; // record and regions cleared
    virtual void NewSession() = 0;
    virtual void StartRecord() = 0;
    virtual void CloseFrame() = 0;
    virtual bool AskRemoveRecentFile(const std::string& path) = 0; // "doesn't exist any more"
    virtual void RemoveRecentFile(const std::string& path) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
    // The current project's path without extension; empty when none is open.
    virtual std::string ProjectName() = 0;
    // Stops the record before the closing save (the analyzer too).
    virtual void StopRecordForSave() = 0;
};

// The main window's actions that replace the record or the project, with the
// unsaved-data question before them: "Save" saves first and the action then
// runs only as the follow-up of a completed save; a cancelled file dialog
// cancels the action; while a save runs, such an action is refused with a
// message (it would clear or reload the record that thread reads).
class RecordActions {
public:
    explicit RecordActions(RecordActionsUi& ui) : ui_(ui) {}

    // A dropped file: a record opens, a project loads with its record.
    void OpenFile(const std::string& path);
    void OpenRecordWithDialog();
    void OpenProjectWithDialog();
    void OpenExampleProject();
    void NewRecord();
    void NewProject();
    void OpenRecentFile(const std::string& path);

    // The window's close (not in autostart mode): closes at once, after a
    // completed save, or not at all (Cancel, a cancelled dialog, a failed save,
    // a save that runs).
    void Close();

    // The follow-up of a completed save.
    void RunFollowUp(int followUp, const std::string& text);

    // A project and the record beside it: the project stays loaded without
    // one (a project of an empty record has none); only a record file that
    // exists and fails to open is reported (by OpenRecord). True when the
    // project loaded.
    bool OpenProjectAndRecord(const std::string& path, bool addToRecentFiles);
    // A file named at start-up; false when neither a project nor a record
    // was opened (the default project is loaded then).
    bool OpenStartupFile(const std::string& path);

    // The record file of a project: its path with the extension "qvxlog".
    static std::string ProjectRecordFileName(const std::string& projectPath);
    static bool HasExtension(const std::string& path, const std::string& extension);

private:
    // The question, then the action now or after the save.
    void AskThenRun(int followUp, const std::string& text, bool saveAsProject);
    bool RefusedWhileSaving();

    RecordActionsUi& ui_;
};

} // namespace qvx::server
