#pragma once

#include <cstdint>
#include <string>

namespace qvx::app {

class Args;

// The 3072-byte record header of the recorder's stream: the header text of
// the recording's settings, a "configfile:" line with the -c path, zero bytes.
// Empty when it cannot be produced: a text of more than 3071 bytes, or a value
// with a line break that would inject its own keys.
std::string BuildRecordHeader(int modelCode, const std::string& serialNumber, const std::string& firmwareText,
                              const Args& args, std::int64_t startTime);

// The header's event mask: the line signals, 0x100 when data A is recorded
// and 0x200 when data B is recorded.
int HeaderEventMask(const Args& args);

} // namespace qvx::app
