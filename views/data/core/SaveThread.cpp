/*
 * Saves a range as raw bytes by handing the shared range writer an empty head and a row function
 * that writes one byte per event of the view.
 */
#include "views/data/core/SaveThread.h"

#include "views/data/core/RangeToFile.h"
#include "views/data/core/ViewBytes.h"

namespace qvx::app::dataview {

using qvx::common::LogEvent;

SaveThread::SaveThread(std::string fileName, const EventArray& frameEvents, const LogEvent& start, const LogEvent& end,
                       int view, int job, Post post)
    : WorkerThread(std::move(fileName), frameEvents, start, end, job, std::move(post)), view_(view)
{
}

void SaveThread::Entry()
{
    WriteRangeToFile(view_, {}, [this](qvx::common::ExportWriter& writer, const LogEvent& event) {
        // The walk visits other events too, so they are filtered here. A 9-bit value loses its top
        // bit: 0x1FF is written as 0xFF.
        if (IsViewByte(event, view_))
            writer.Put(static_cast<char>(event.Data() & 0xFF));
    });
}

} // namespace qvx::app::dataview
