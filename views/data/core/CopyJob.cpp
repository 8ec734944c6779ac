/*
 * Builds the plain and Rich Text dumps of a selected range in small steps. SnapshotCopyRange fixes
 * the range first; a CopyJob is made from it, and Step is then called until it returns false.
 * Every byte passes through Add, which feeds both dumps and raises the one count that progress and
 * the end of the job depend on.
 */
#include "views/data/core/CopyJob.h"

#include "libqvxcommon/core/LogInfo.h"
#include "views/data/core/Progress.h"
#include "views/data/core/Selection.h"
#include "views/data/core/ViewBytes.h"

namespace qvx::app::dataview {

using qvx::common::EventDataA;
using qvx::common::LogEvent;

CopyRange SnapshotCopyRange(const Selection& selection, int view)
{
    CopyRange range;
    range.view = view;
    // The count stays 0 here, which makes the CopyJob constructor mark the job as done.
    if (!selection.IsComplete())
        return range;
    range.first = selection.Start();
    range.last = selection.End();
    range.count = SelectedCount(selection, view);
    range.startAddress = ViewBytesBefore(range.first, view);
    return range;
}

CopyJob::CopyJob(qvx::ipc::SharedArray<LogEvent>& events, const qvx::common::LogInfo& info, const CopyRange& range,
                 std::uint32_t bytesPerLine, int addressRadix, int dataRadix)
    : range_(range), navigator_(&events, range.view, &info),
      plain_(range.startAddress, bytesPerLine, addressRadix, dataRadix),
      rich_(range.startAddress, bytesPerLine, addressRadix, dataRadix)
{
    done_ = range_.count == 0;
}

bool CopyJob::TooLarge() const
{
    return plain_.SizeBound(range_.count) > kMaxTextBytes || rich_.SizeBound(range_.count) > kMaxTextBytes;
}

int CopyJob::Percent() const
{
    return ProgressPercent(copied_, range_.count);
}

void CopyJob::Add(const LogEvent& event)
{
    plain_.Add(event.Data(), event.Type() != EventDataA);
    rich_.Add(event.Data(), event.Type() != EventDataA);
    ++copied_;
}

bool CopyJob::Step()
{
    if (done_)
        return false;
    if (!begun_) {
        begun_ = true;
        // The walk below takes only what FindNext returns after this position, so the first event
        // is added separately.
        navigator_.SetCurrent(range_.first);
        if (IsViewByte(range_.first, range_.view))
            Add(range_.first);
    }
    // The count at which the percent changes next.
    const std::uint64_t percent = static_cast<std::uint64_t>(Percent());
    // Rounded up to a whole byte: at 0 percent of 250 bytes this is (250 + 99) / 100 = 3, as two
    // bytes are still below 1 percent.
    const std::uint64_t nextStep = ((percent + 1) * range_.count + 99) / 100;
    bool ended = false;
    while (copied_ < range_.count && copied_ < nextStep) {
        const LogEvent event = navigator_.FindNext();
        if (!event.IsValid() || event.Number() > range_.last.Number()) {
            ended = true;
            break;
        }
        if (IsViewByte(event, range_.view))
            Add(event);
    }
    done_ = ended || copied_ >= range_.count;
    return !done_;
}

} // namespace qvx::app::dataview
