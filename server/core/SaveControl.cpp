/*
 * Runs a save as a job whose callbacks are posted to the GUI thread, where progress and the end
 * are handled. Each post carries the generation of its job and does nothing once that number has
 * moved on. The end, posted or waited for, goes through OnEnd, which joins the job, frees the
 * place for the next one and only then tells the window.
 */
#include "server/core/SaveControl.h"

#include "libqvxcommon/ipc/SharedArray.h"
#include "server/core/RecordStore.h"

#include <unistd.h>

namespace qvx::server {

SaveControl::SaveControl(RecordStore& store, SaveUi& ui) : store_(store), ui_(ui) {}

SaveControl::~SaveControl()
{
    job_.reset();
}

SaveControl::StartResult SaveControl::Start(const SaveRequest& request, const common::RecordHeaderBlock& header,
                                            std::string& error)
{
    if (job_)
        return StartResult::Busy;
    // The reserved autosave name replaces the requested path in this copy, which the job keeps, so
    // OnEnd can find the file again.
    SaveRequest actual = request;
    if (request.autosave) {
        actual.path = ReserveAutosaveFile(request.path, error);
        if (actual.path.empty())
            return StartResult::NoFreeName;
    }
    const unsigned generation = ++generation_;
    ui_.SaveBegins();
    job_ = std::make_unique<SaveJob>(
        actual, header, store_.Array(),
        [this, generation] {
            ui_.PostToGui([this, generation] {
                if (generation == generation_)
                    OnProgress();
            });
        },
        [this, generation] {
            ui_.PostToGui([this, generation] {
                if (generation == generation_)
                    OnEnd();
            });
        });
    return StartResult::Started;
}

void SaveControl::Abort()
{
    if (job_)
        job_->Abort();
}

void SaveControl::WaitForEnd()
{
    if (!job_)
        return;
    // OnEnd is called directly here; it raises the generation, so the end post still queued for
    // this job finds a different number and is dropped.
    job_->Join();
    OnEnd();
}

void SaveControl::OnProgress()
{
    if (job_ && !job_->Ended() && !ui_.SaveProgress(job_->Percent()))
        job_->Abort();
}

void SaveControl::OnEnd()
{
    if (!job_)
        return;
    const SaveOutcome outcome = job_->Join();
    const SaveRequest request = job_->Request();
    // Outcome and request are copied out before this, and the job goes before the window is told,
    // so a follow-up that starts another save does not get Busy.
    job_.reset();
    ++generation_;
    if (outcome.IsSaved()) {
        store_.SetSavedCount(outcome.eventsWritten);
        regionsChanged_ = false;
    } else if (request.autosave) {
        // The empty file that held the free name.
        ::unlink(request.path.c_str());
    }
    ui_.SaveEnds();
    if (outcome.IsSaved())
        ui_.SaveCompleted(request, outcome);
    else if (outcome.status == SaveOutcome::Status::Failed)
        ui_.SaveFailed(request, outcome);
}

} // namespace qvx::server
