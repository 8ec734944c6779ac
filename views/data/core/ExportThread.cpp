/*
 * Writes a range of events to a CSV file in a worker's Entry, which hands WriteRangeToFile the
 * header line and a callback that turns events into rows.
 */
#include "views/data/core/ExportThread.h"

#include "views/data/core/RangeToFile.h"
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
    WriteRangeToFile(view_, format_.HeaderText(), [this](qvx::common::ExportWriter& writer, const LogEvent& event) {
        // Only the view's own bytes and the gap markers get a row; bytes of the other input are
        // passed over.
        if (IsViewByte(event, view_) || event.Type() == EventGap)
            writer.Put(format_.RowText(event));
    });
}

} // namespace qvx::app::dataview
