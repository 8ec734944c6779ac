#pragma once

#include "views/data/core/WorkerThread.h"

namespace qvx::app::dataview {

// Saves the view's data bytes of a range as raw bytes, one byte per byte of
// the view (the low 8 bits of its value), no header. Gap markers and the
// other input's events are no bytes of the view and are not written. The
// walk ends after the last event not later than the range's end event.
class SaveThread final : public WorkerThread {
public:
    SaveThread(std::string fileName, const EventArray& frameEvents, const qvx::common::LogEvent& start,
               const qvx::common::LogEvent& end, int view, int job, Post post);
    ~SaveThread() override { StopAndJoin(); }

private:
    void Entry() override;

    int view_;
};

} // namespace qvx::app::dataview
