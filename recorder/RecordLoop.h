#pragma once

#include <string>

namespace qvx::device {
class Analyzer;
class FtdiPort;
class RawEventDecoder;
} // namespace qvx::device

namespace qvx::common {
class RecordWriter;
} // namespace qvx::common

namespace qvx::app {

class Args;
class RemoteChannel;

// What the recording works with; all owned by the main flow.
struct RecordSetup {
    Args& args;
    device::Analyzer& analyzer;
    device::FtdiPort& port;
    device::RawEventDecoder& decoder;
    RemoteChannel& remote;
    common::RecordWriter& output;
    std::string serialNumber; // of the selected device
};

// Starts the analyzer by the sync mode, waits for its start time, writes the
// record header and then the events until a stop, and runs the stop sequence.
// 0 after a clean stop; -1 when the output or the analyzer failed.
int RecordLoop(RecordSetup& setup);

// The diagnostic mode: reads and drops the analyzer's bytes until a stop,
// then reports the smallest and largest read.
int DiscardLoop(device::Analyzer& analyzer, device::FtdiPort& port);

} // namespace qvx::app
