#pragma once

#include "libqvxcommon/core/RecordHeader.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qvx::device {
class Analyzer;
}
namespace qvx::app {
class AnalyzerSettings;
}

namespace qvx::server {

class RecordStore;

// Record commands of the menu and tool bar.
enum RecordCommand { kCommandStop = 6003, kCommandPause = 6004, kCommandStart = 6005 };
// Record states as the analyzer reports them.
enum RecordStateValue { kStopped = 1, kPaused = 2, kRecording = 3 };
// Link states: the analyzer's role in a linked recording.
enum LinkStateValue { kLinkAutonomous = 0, kLinkMaster = 1, kLinkSlave = 2 };

// Follow-up codes of a save (what happens when it has ended).
enum SaveFollowUp {
    kFollowUpNone = 0,
    kFollowUpStartRecord = 1, // a new record starts
    kFollowUpOpenRecord = 2, // the record file named with the request opens
    kFollowUpOpenProject = 3, // the project named with the request opens
    kFollowUpOpenRecordDialog = 4, // a record file is asked for and opened
    kFollowUpOpenProjectDialog = 5, // a project is asked for and opened
    kFollowUpNewRecord = 6, // record and regions are cleared
    kFollowUpNewSession = 7,
    kFollowUpClose = 8, // the main window closes
    kFollowUpOpenExample = 9, // an example project is asked for and opened
};

// What record control needs of the main window.
class RecordUi {
public:
    virtual ~RecordUi() = default;

    // Title ("New Record"), record buttons, menu entries and status panel for
    // the record state and the link state.
    virtual void ShowRecordState(int recordState, int linkState) = 0;
    // Record buttons, menu entries and status panel for a new link state; and
    // the settings dialog hears of it when it is open.
    virtual void ShowLinkState(int recordState, int linkState) = 0;
    // The record buttons back to the stopped state (the user cancelled a start).
    virtual void ResetRecordButtons() = 0;
    // The view buttons and menu entries on or off.
    virtual void EnableViewLaunch(bool on) = 0;
    // Starts the views that were open again.
    virtual void ReopenViews() = 0;
    // The unsaved-data question: wxID_YES, wxID_NO or wxID_CANCEL.
    virtual int AskSaveUnsavedData() = 0;
    // A record file name chosen by the user; empty when cancelled.
    virtual std::string AskRecordSavePath(const std::string& title) = 0;
    // Starts saving the record; `followUp` runs when the save has ended.
    virtual bool SaveRecord(const std::string& path, int followUp) = 0;
    // Shows the progress of a tape loop's normalisation (0..50); false once
    // the user aborted. Ended by EndNormalizeProgress.
    virtual bool NormalizeProgress(int percent) = 0;
    virtual void EndNormalizeProgress() = 0;
};

// Dialog answers, as the toolkit numbers them.
enum DialogAnswer { kAnswerYes = 5103, kAnswerNo = 5104, kAnswerCancel = 5101 };

// The record state of the main window and everything that follows from it.
// The analyzer records; the server only asks it to start, pause and stop, and
// its record state changes only with the analyzer's record-state markers
// (SetRecordState). A new record clears the shared record; a tape loop keeps
// its events apart and copies them in when it stops.
class RecordControl {
public:
    RecordControl(device::Analyzer& analyzer, const app::AnalyzerSettings& settings, RecordStore& store, RecordUi& ui);

    int RecordState() const { return recordState_; }
    int LinkState() const { return linkState_; }
    // Before construction ends only (the analyzer's status answer).
    void SetInitialLinkState(int link) { linkState_ = link; }

    // Ignore unsaved data when a new record begins (the start-up option).
    void SetIgnoreUnsavedData(bool on) { ignoreUnsavedData_ = on; }

    // Stop 6003, Pause 6004, Start 6005.
    void OnRecordControl(int command);

    // Applies a record state that the analyzer reported: the display, then the
    // state's steps (a new record, pause, stop with the autosave decision).
    void SetRecordState(int state);
    // The same without the autosave decision: a stop for a save the user asked for.
    void SetRecordStateForSave(int state);
    // A link-state marker: the new link state is shown; the record state and
    // the record are left alone.
    void SetLinkState(int link);

    // The record file took no more events: the state is stopped at once and the
    // analyzer is asked to stop; its marker then runs the stop steps. True when
    // the stop command was written.
    bool StopForFullRecord();

    // The tape-loop limits from the settings.
    void SetupTapeLoop();

    // The header of the current record.
    const common::RecordHeader& Header() const { return header_; }
    void SetHeader(const common::RecordHeader& header) { header_ = header; }
    // While stopped with an empty record, the header follows the published
    // settings: a record saved next must not carry a line it was not made on.
    void RefreshHeader();

    // The autosave file of the current record.
    std::string AutosaveFileName() const;

private:
    // The published line, wiring, signals and start time of the record
    // information with the active transmission's parameter record.
    common::RecordHeader SettingsHeader() const;
    void StartNewRecord();
    void EnterRecording();
    void EnterPaused();
    void EnterStopped();
    void FinishTapeLoop();
    void AutosaveDecision();

    device::Analyzer& analyzer_;
    const app::AnalyzerSettings& settings_;
    RecordStore& store_;
    RecordUi& ui_;
    common::RecordHeader header_;
    int recordState_ = kStopped;
    int linkState_ = kLinkAutonomous;
    bool ignoreUnsavedData_ = false;
};

// The autosave name: folder + "/" + prefix + serial + "-" + the record start
// (local time, "%Y%m%d%H%M%S") + ".qvxlog".
std::string MakeAutosaveFileName(const std::string& folder, const std::string& prefix, const std::string& serial,
                                 std::uint32_t startSeconds);

} // namespace qvx::server
