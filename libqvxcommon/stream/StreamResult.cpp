/*
 * Turns a StreamResult into text for people. StreamReasonText gives only the cause, as a phrase to
 * put into a sentence, while StreamResultText gives a whole message with the name of the input or
 * output; for write failures it builds on the former. Ok gives an empty text in both.
 */
#include "libqvxcommon/stream/StreamResult.h"

#include "libqvxcommon/core/RecordHeader.h"

#include <cstring>

namespace qvx::common {

namespace {

std::string Reason(int error)
{
    // strerror may reuse its buffer on the next call, so the text is copied into a string at once.
    return std::strerror(error);
}

std::string OutputName(const StreamResult& r)
{
    return r.path.empty() ? std::string("the output") : r.path;
}

} // namespace

std::string StreamReasonText(const StreamResult& r)
{
    switch (r.status) {
        case StreamStatus::Ok: return "";
        case StreamStatus::ShortHeader:
            return "it ended after " + std::to_string(r.bytes) + " bytes, inside the " +
                std::to_string(RecordHeaderSize) + "-byte record header";
        case StreamStatus::PartialEvent: return "it ended inside an event";
        case StreamStatus::ReaderGone: return "its reader went away";
        case StreamStatus::StoppedWhileBlocked:
            return "the stop came while its reader took no more data; what did not fit was not written";
        case StreamStatus::ReadFailed:
        case StreamStatus::CannotOpen:
        case StreamStatus::WriteFailed:
        // These four statuses carry the errno of a failed system call, so its text is the whole
        // reason.
        case StreamStatus::CannotCreate: return Reason(r.error);
    }
    // Reached only by a value outside the enumeration, as the switch has a case for each status it
    // knows.
    return "";
}

std::string StreamResultText(const StreamResult& r)
{
    switch (r.status) {
        case StreamStatus::Ok: return "";
        case StreamStatus::ShortHeader:
            return "the input ended after " + std::to_string(r.bytes) + " bytes, inside the " +
                std::to_string(RecordHeaderSize) + "-byte record header";
        case StreamStatus::PartialEvent:
            return "warning: the input ended inside an event; that last partial event is dropped";
        case StreamStatus::ReadFailed:
            return "cannot read " + (r.path.empty() ? std::string("the input") : r.path) + ": " + Reason(r.error);
        case StreamStatus::CannotOpen: return "cannot open " + r.path + ": " + Reason(r.error);
        case StreamStatus::ReaderGone:
        case StreamStatus::WriteFailed:
        // With ReaderGone and no path this gives "cannot write the output: its reader went away".
        case StreamStatus::StoppedWhileBlocked: return "cannot write " + OutputName(r) + ": " + StreamReasonText(r);
        case StreamStatus::CannotCreate: return "Cannot open file; " + r.path + " (" + Reason(r.error) + ")";
    }
    return "";
}

// Meant for a block with at least one of the two flags set: with both false the text still speaks
// of a missing zero byte. The ending depends on converting, which tells whether the events are
// read as the older layout or just the header text is in doubt.
std::string HeaderWarningText(bool noKnownKey, bool noTerminator, bool converting)
{
    std::string why = noKnownKey && noTerminator ? "the header block holds no key of a record header and no end"
        : noKnownKey                             ? "the header block holds no key of a record header"
                                                 : "the header block has no terminating zero byte";
    if (converting)
        return "warning: no record header (" + why + "): events read as the older layout";
    return "warning: " + why + "; its text is read up to the end of the block";
}

} // namespace qvx::common
