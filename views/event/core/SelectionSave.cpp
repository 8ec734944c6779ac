/*
 * Copies a range of rows of the event record into a record file of its own. SaveSelection with a
 * LogInfo lets SelectionHeader build the header from the line state before the range, then passes
 * on to the overload that writes the header block and the events. The record may shrink while this
 * runs: the std::out_of_range from At is caught here and becomes a Failed result. Each way out
 * after the file is opened goes through Abandon or Finish.
 */
#include "views/event/core/SelectionSave.h"

#include "libqvxcommon/core/RecordHeader.h"
#include "libqvxcommon/core/Stopwatch.h"
#include "libqvxcommon/core/Version.h"
#include "libqvxcommon/stream/RecordWriter.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace qvx::app::eventview {

using qvx::common::LogEvent;
using Status = SelectionSaveResult::Status;

namespace {

SelectionSaveResult Failure(std::string error)
{
    SelectionSaveResult result;
    result.status = Status::Failed;
    result.error = std::move(error);
    return result;
}

} // namespace

bool SelectionHeader(EventArray& events, const qvx::common::LogInfo& info, std::uint32_t first,
                     qvx::common::RecordHeader& header)
{
    header = qvx::common::RecordHeader(qvx::common::GetVersionText(true), info);
    qvx::common::LineState before = info.GetInitialLineState();
    if (first > 0) {
        try {
            before = events.At(first - 1)->GetLineState();
        } catch (const std::out_of_range&) {
            // The header has already been replaced but lacks the line state of row first - 1, so a
            // caller must not use it after false.
            return false;
        }
    }
    header.SetLls(before.logic);
    header.SetVls(before.valid);
    return true;
}

SelectionSaveResult SaveSelection(EventArray& events, const qvx::common::LogInfo& info, std::uint32_t first,
                                  std::uint32_t last, const std::string& path, const SaveProgress& progress)
{
    qvx::common::RecordHeader header;
    // The rows are put in order only in the other overload, so the smaller one is picked here: for
    // rows 9 and 4 the line state comes from row 3.
    if (!SelectionHeader(events, info, std::min(first, last), header))
        return Failure("the selection is no longer in the record");
    return SaveSelection(events, header, first, last, path, progress);
}

SelectionSaveResult SaveSelection(EventArray& events, const qvx::common::RecordHeader& header, std::uint32_t first,
                                  std::uint32_t last, const std::string& path, const SaveProgress& progress)
{
    if (last < first)
        std::swap(first, last);
    // Widened before the subtraction so that the + 1 cannot wrap: rows 0 to 4294967295 give
    // 4294967296.
    const std::uint64_t total = std::uint64_t{last} - first + 1;
    qvx::common::RecordHeaderBlock block{};
    SelectionSaveResult result;
    if (!header.WriteBlock(block, result.namesShortened))
        return Failure("the record header does not fit into its block");
    qvx::common::RecordWriter out(qvx::common::ReaderGonePolicy::IsAnError);
    if (!out.SaveAtomically(path))
        return Failure(qvx::common::StreamResultText(out.Result()));
    out.WriteHeader(block);

    std::uint64_t lastReport = qvx::common::Stopwatch::TickMilliseconds();
    if (progress && !progress(0, total)) {
        out.Abandon();
        result.status = Status::Aborted;
        return result;
    }
    try {
        // The counter is 64 bits wide because a 32-bit one would wrap to 0 after row 4294967295
        // and never pass last.
        for (std::uint64_t i = first; i <= last; ++i) {
            out.WriteEvent(*events.At(static_cast<std::uint32_t>(i)));
            // Leaving the loop is enough: Finish below supplies the result whose text tells the
            // error.
            if (out.Broken())
                break;
            // A clock reading costs more than an event: look at it every 4096 events.
            if (progress && (i & 0xFFF) == 0) {
                // The mask tests the row number, not the count done: rows 5000 to 8000 hold no
                // multiple of 4096 and get only the report at the start.
                const std::uint64_t now = qvx::common::Stopwatch::TickMilliseconds();
                if (now - lastReport >= kProgressIntervalMs) {
                    lastReport = now;
                    if (!progress(i - first, total)) {
                        out.Abandon();
                        result.status = Status::Aborted;
                        return result;
                    }
                }
            }
        }
    } catch (const std::out_of_range&) {
        out.Abandon();
        return Failure("the selection is no longer in the record");
    }
    const qvx::common::StreamResult written = out.Finish();
    if (!written.IsOk())
        return Failure(qvx::common::StreamResultText(written));
    result.status = Status::Saved;
    result.events = total;
    return result;
}

} // namespace qvx::app::eventview
