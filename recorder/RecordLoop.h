#pragma once

#include <string>

namespace qvx::common {
class RecordWriter;
}
namespace qvx::device {
class Analyzer;
class FtdiPort;
class RawEventDecoder;
} // namespace qvx::device

namespace qvx::app {

class Args;
class RemoteWatcher;

// What the recording works with; all owned by the main flow.
struct RecordSetup {
    Args& args;
    device::Analyzer& analyzer;
    device::FtdiPort& port;
    device::RawEventDecoder& decoder;
    RemoteWatcher& remote;
    common::RecordWriter& output;
    std::string serialNumber; // of the selected device
};

// Starts the analyzer by the sync mode, waits for its start time, writes the
// record header and then the events until a stop, and runs the stop sequence.
// 0 after a clean stop (gaps of the analyzer are reported, but the recording
// went on); -1 when the output or the analyzer failed. What the analyzer sent
// before it failed is still written.
int RecordLoop(RecordSetup& setup);

// The diagnostic mode: reads and drops the analyzer's bytes until a stop,
// then reports the smallest and largest read.
int DiscardLoop(device::Analyzer& analyzer, device::FtdiPort& port);

} // namespace qvx::app
