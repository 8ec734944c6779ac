// The frame's save and export jobs: one at a time on a worker thread, with
// the progress and the stop button in the status bar.
#include "libqvxcommon/files/FileChoice.h"
#include "libqvxcommon/files/FilePaths.h"
#include "libqvxcommon/gui/FileNamePrompt.h"
#include "viewer/frame/gui/wxProgressStatusBar.h"
#include "views/data/app/AppFrame.h"
#include "views/data/app/DataViewMenus.h"
#include "views/data/core/SaveThread.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <algorithm>

namespace qvx::app::dataview {

using qvx::common::FileChoice;

namespace {

// The target of the last save, for the whole process.
wxString& SaveTarget()
{
    static wxString target;
    if (target.empty())
        target = wxFileName(qvx::common::GetDesktopFolder(), "log.bin").GetFullPath();
    return target;
}

} // namespace

WorkerThread::Post AppFrame::JobPoster()
{
    // The frame outlives its job (it joins it before it goes); the message
    // travels as a queued event to this frame, never looked up from the thread.
    wxEvtHandler* frame = this;
    return [frame](const JobMessage& message) {
        auto* event = new wxThreadEvent(wxEVT_THREAD, kJobMessage);
        event->SetPayload(message);
        wxQueueEvent(frame, event);
    };
}

void AppFrame::OnSaveSelection(wxCommandEvent&)
{
    if (worker_ || copying_ || !selection_.IsComplete())
        return;
    const wxFileName last(SaveTarget());
    const FileChoice choice(FileChoice::Mode::Save, "bin");
    qvx::common::FileNameRequest request;
    request.parent = this;
    request.title = _("Save selection");
    request.folder = wxString::FromUTF8(choice.StartFolder(last.GetPath().utf8_string()));
    request.name = last.GetFullName();
    request.wildcard = "*.bin";
    const wxString path = qvx::common::ChooseSaveFile(request, choice);
    if (path.empty())
        return;
    SaveTarget() = path;
    StartJob(std::make_unique<SaveThread>(path.utf8_string(), *Events(), selection_.Start(), selection_.End(), view_,
                                          nextJob_++, JobPoster()));
}

void AppFrame::StartJob(std::unique_ptr<WorkerThread> job)
{
    worker_ = std::move(job);
    jobError_.clear();
    statusBar_->TakeAborted();
    statusBar_->ShowProgress(true);
    statusBar_->SetProgress(0);
    UpdateCommandStates();
    worker_->Run();
}

void AppFrame::OnJobMessage(wxThreadEvent& event)
{
    const auto message = event.GetPayload<JobMessage>();
    // A message of a job that was stopped (or of one before it) is stale.
    if (!worker_ || message.job != worker_->Job())
        return;
    switch (message.kind) {
        case JobMessage::Kind::Progress: statusBar_->SetProgress(std::clamp(message.percent, 0, 100)); break;
        case JobMessage::Kind::Failure:
            if (!jobError_.empty())
                jobError_ += "\n";
            jobError_ += wxString::FromUTF8(message.error);
            break;
        case JobMessage::Kind::Finished: {
            EndJob();
            if (!jobError_.empty())
                wxMessageBox(jobError_, _("Data Monitor"), wxOK | wxICON_ERROR | wxCENTRE, this);
            break;
        }
    }
}

void AppFrame::EndJob()
{
    if (worker_) {
        worker_->StopAndJoin();
        worker_.reset();
    }
    statusBar_->ShowProgress(false);
    UpdateCommandStates();
}

void AppFrame::OnProgressStop(wxCommandEvent&)
{
    // The copy polls the status bar's flag itself between its steps; a job
    // is stopped here: it removes what it wrote, and its last messages are
    // stale once it is gone.
    if (worker_) {
        statusBar_->TakeAborted();
        EndJob();
    }
}

void AppFrame::StopJobs()
{
    if (worker_) {
        worker_->StopAndJoin();
        worker_.reset();
    }
    StopFinder();
}

} // namespace qvx::app::dataview
