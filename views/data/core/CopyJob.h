#pragma once

#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "viewer/frame/core/EventNavigator.h"
#include "views/data/core/HexDump.h"

#include <cstdint>
#include <string>

namespace qvx::common {
class LogInfo;
}

namespace qvx::app::dataview {

class Selection;

// A copy's range, taken once when the copy starts, so nothing the user does
// meanwhile changes what is copied: the selection's ends, the view and the
// bytes of the view between them (gap markers are no bytes), with the address
// of the first of them.
struct CopyRange {
    qvx::common::LogEvent first;
    qvx::common::LogEvent last;
    int view = 2;
    std::uint64_t count = 0;
    std::uint32_t startAddress = 0;
};

CopyRange SnapshotCopyRange(const Selection& selection, int view);

// Builds the plain text and the Rich Text of a copy step by step, so the
// window can show the progress and take a stop between steps. It walks the
// range with its own navigator: the view's bytes from the first end to the
// last, in record order, gap markers skipped.
class CopyJob {
public:
    // Neither text may grow beyond this.
    static constexpr std::uint64_t kMaxTextBytes = std::uint64_t{64} << 20;

    CopyJob(qvx::ipc::SharedArray<qvx::common::LogEvent>& events, const qvx::common::LogInfo& info,
            const CopyRange& range, std::uint32_t bytesPerLine, int addressRadix, int dataRadix);

    // The range's texts would exceed kMaxTextBytes: such a copy is refused
    // before anything is built.
    bool TooLarge() const;
    // Adds bytes until the percent changes or the range ends; false when the
    // range has ended (or the record ran out).
    bool Step();
    bool Done() const { return done_; }
    // 0..100 of the range's bytes; 100 for an empty range.
    int Percent() const;
    std::uint64_t Copied() const { return copied_; }

    const std::string& PlainText() { return plain_.Text(); }
    const std::string& RichText() { return rich_.Text(); }

private:
    void Add(const qvx::common::LogEvent& event);

    CopyRange range_;
    EventNavigator navigator_;
    HexDump plain_;
    RTFHexDump rich_;
    std::uint64_t copied_ = 0;
    bool begun_ = false;
    bool done_ = false;
};

} // namespace qvx::app::dataview
