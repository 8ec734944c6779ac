#pragma once

#include "server/core/RecordFileSave.h"

#include <functional>
#include <memory>
#include <string>

namespace qvx::server {

class RecordStore;

// What the save control needs of the main window.
class SaveUi {
public:
    virtual ~SaveUi() = default;
    // Runs the call later on the GUI thread (callable from any thread).
    virtual void PostToGui(std::function<void()> call) = 0;
    // A save began: record buttons off, the progress window up.
    virtual void SaveBegins() = 0;
    // The share written so far; false when the user asked to abort.
    virtual bool SaveProgress(int percent) = 0;
    // The save ended in any way: progress window down, record buttons on.
    virtual void SaveEnds() = 0;
    // The file is written: the title names it, then the request's follow-up runs.
    virtual void SaveCompleted(const SaveRequest& request, const SaveOutcome& outcome) = 0;
    // The save failed: the user is told which file and why; no follow-up.
    virtual void SaveFailed(const SaveRequest& request, const SaveOutcome& outcome) = 0;
};

// The one save of the main window at a time, on its thread. A save that ends
// well marks what it wrote as saved (the count it wrote, the regions); a save
// that failed or was aborted changes nothing and runs no follow-up. The
// thread stays known until it has ended and is joined, also after an abort.
class SaveControl {
public:
    enum class StartResult {
        Started,
        Busy, // another save runs: nothing was started
        NoFreeName, // an autosave found no free file name: `error`
    };

    SaveControl(RecordStore& store, SaveUi& ui);
    // Stops a save that still runs and waits for it.
    ~SaveControl();

    // Starts saving the record with this header block.
    StartResult Start(const SaveRequest& request, const common::RecordHeaderBlock& header, std::string& error);
    bool Running() const { return job_ != nullptr; }
    // Asks a running save to stop; it then ends as aborted.
    void Abort();
    // Waits until a running save has ended and was handled (its follow-up
    // runs as usual). For teardown and tests.
    void WaitForEnd();

    // The regions were edited since the last completed save or load.
    bool RegionsChanged() const { return regionsChanged_; }
    void SetRegionsChanged(bool on) { regionsChanged_ = on; }

private:
    void OnProgress();
    void OnEnd();

    RecordStore& store_;
    SaveUi& ui_;
    std::unique_ptr<SaveJob> job_;
    // Counts the jobs, so a late progress post of an ended job is ignored.
    unsigned generation_ = 0;
    bool regionsChanged_ = false;
};

} // namespace qvx::server
