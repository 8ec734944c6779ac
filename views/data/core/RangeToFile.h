/*
 * Runs a range job from start to end: opens the record, then the output, writes the head and lets
 * `row` write each visited event. Every path ends in one PostFinished, after any PostFailure, and
 * its argument is true only for a stopped job.
 */
#pragma once

#include "libqvxcommon/ipc/SharedException.h"
#include "views/data/core/JobOutput.h"
#include "views/data/core/JobWalk.h"
#include "views/data/core/WorkerThread.h"

namespace qvx::app::dataview {

template <class Row>
void WorkerThread::WriteRangeToFile(int view, std::string_view head, Row&& row)
{
    try {
        events_.Open();
    } catch (const qvx::ipc::SharedException& e) {
        PostFailure(RecordNotOpenText(fileName_, e.what()));
        PostFinished(false);
        return;
    }
    // Opened only after the record, so a record that fails to open leaves the output untouched.
    JobOutput output(fileName_);
    if (!output.Open()) {
        PostFailure(output.Error());
        PostFinished(false);
        return;
    }
    qvx::common::ExportWriter& writer = output.Writer();
    if (!head.empty()) // an empty view has no data to copy from
        writer.Put(head);
    EventNavigator navigator(&events_, view);
    const WalkEnd end = WalkRange(
        navigator, start_, end_,
        [&](const qvx::common::LogEvent& event) {
            row(writer, event);
            PostProgress(event);
        },
        [this] { return StopRequested(); });
    // Only a full walk is put in place. A stopped one is discarded without a failure message, as
    // the user needs no reason for it.
    if (end == WalkEnd::Done) {
        if (!output.Finish())
            PostFailure(output.Error());
    } else {
        output.Discard();
        if (end == WalkEnd::RecordGone)
            PostFailure(RecordGoneText(fileName_));
    }
    PostFinished(end == WalkEnd::Stopped);
}

} // namespace qvx::app::dataview
