#pragma once

#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/core/RecordHeader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qvx::testsupport {

using qvx::common::LogEvent;

// One event of the record stream with the fields a test names.
LogEvent MakeEvent(uint8_t type, uint64_t ns, uint16_t data = 0, uint8_t logic = 0, uint8_t valid = 0,
                   uint32_t number = 0, uint16_t error = 0);

// Event n of a record whose fields all follow from its number, and whether a
// stored item is that event: for tests of the shared array's storage.
LogEvent NumberedEvent(uint32_t n);
bool IsNumberedEvent(const LogEvent* stored, uint32_t n);

// A header block made of the given text, zero-padded to 3072 bytes.
std::string HeaderBlock(const std::string& text);
// The usual header of the tests: version, highres 1, the given start time and extra lines.
std::string StandardHeader(uint32_t startTime = 0, const std::string& extra = "");

// The 24-byte records of the events, back to back, and the reverse (a partial
// last record is left out).
std::string EventBytes(const std::vector<LogEvent>& events);
std::vector<LogEvent> ParseEvents(const std::string& bytes);

// A whole record stream as a program wrote it: its header and the events after it.
struct RecordStream {
    bool headerOk = false; // a header block that reads and ends on a zero byte
    std::string headerText;
    qvx::common::RecordHeader header;
    std::vector<LogEvent> events;
    std::size_t trailingBytes = 0; // bytes after the last whole event
};
RecordStream ParseStream(const std::string& bytes);

} // namespace qvx::testsupport
