#include "views/data/core/ExportThread.h"

#include "libqvxcommon/ipc/SharedException.h"
#include "views/data/core/JobOutput.h"
#include "views/data/core/JobWalk.h"
#include "views/data/core/ViewBytes.h"

namespace qvx::app::dataview {

using qvx::common::EventGap;
using qvx::common::LogEvent;

ExportThread::ExportThread(std::string fileName, const EventArray& frameEvents, const LogEvent& start,
                           const LogEvent& end, int view, CsvRowFormat format, int job, Post post)
    : WorkerThread(std::move(fileName), frameEvents, start, end, job, std::move(post)), view_(view),
      format_(std::move(format))
{
}

void ExportThread::Entry()
{
    try {
        events_.Open();
    } catch (const qvx::ipc::SharedException& e) {
        PostFailure(RecordNotOpenText(fileName_, e.what()));
        PostFinished(false);
        return;
    }
    JobOutput output(fileName_);
    if (!output.Open()) {
        PostFailure(output.Error());
        PostFinished(false);
        return;
    }
    qvx::common::ExportWriter& writer = output.Writer();
    writer.Put(format_.HeaderText());
    EventNavigator navigator(&events_, view_);
    const WalkEnd end = WalkRange(
        navigator, start_, end_,
        [&](const LogEvent& event) {
            if (IsViewByte(event, view_) || event.Type() == EventGap)
                writer.Put(format_.RowText(event));
            PostProgress(event);
        },
        [this] { return StopRequested(); });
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
