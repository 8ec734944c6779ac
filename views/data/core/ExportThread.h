#pragma once

#include "views/data/core/CsvRowFormat.h"
#include "views/data/core/WorkerThread.h"

namespace qvx::app::dataview {

// Exports a range as CSV: the header, then one line per event of the view
// (its data bytes and gap markers) from the range's start to the last event
// not later than its end. The first line is that of the start event when it
// belongs to the view.
class ExportThread final : public WorkerThread {
public:
    ExportThread(std::string fileName, const EventArray& frameEvents, const qvx::common::LogEvent& start,
                 const qvx::common::LogEvent& end, int view, CsvRowFormat format, int job, Post post);
    ~ExportThread() override { StopAndJoin(); }

private:
    void Entry() override;

    int view_;
    CsvRowFormat format_;
};

} // namespace qvx::app::dataview
