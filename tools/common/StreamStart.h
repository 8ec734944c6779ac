#pragma once

#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/core/RecordHeader.h"
#include "tools/common/RecordInput.h"

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace qvx::app {

class Arguments;

inline constexpr std::size_t kHeaderBlockSize = qvx::common::RecordHeaderSize;
using HeaderBlock = qvx::common::RecordHeaderBlock;

// What the record stream tools take from the header block.
struct StreamStart {
    HeaderBlock block{}; // exactly as read
    uint32_t analyzer = 0;
    uint32_t bitRate = 115200;
    uint32_t dataLength = 8;
    uint32_t parity = 0;
    uint32_t busWiring = 0;
    uint32_t startTime = 0; // seconds since 1970, unsigned
    bool convertOldEvents = false; // highres is not 1
};

// The shared start of every stream tool, after its command line: reads the
// 3072-byte header block, takes its values (defaults when it does not parse),
// lets the header's "configfile" replace the -c path of args, reads that configuration
// file into args and prints the path with the verbose flag on verboseOut.
// Returns 0, or -1 after a message on standard error (input shorter than a
// header block, a configuration file that exists but cannot be read).
int ReadStreamStart(const char* tool, RecordInput& in, Arguments& args, std::FILE* verboseOut, StreamStart& start);

// The header block a tool passes on: as read, but with "highres:1" once the
// tool converts older-layout events, so the next reader does not convert them again.
HeaderBlock PassedOnHeader(const StreamStart& start);

// Takes an event as the header says it is stored.
inline LogEvent TakeEvent(const StreamStart& start, const LogEvent& raw)
{
    if (!start.convertOldEvents)
        return raw;
    LogEvent e;
    e.FromOldEvent(raw);
    return e;
}

// A message line of a tool on standard error: "tool: text".
void ToolMessage(const char* tool, const std::string& text);

} // namespace qvx::app
