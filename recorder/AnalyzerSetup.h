#pragma once

#include "device/DeviceDescriptor.h"
#include "device/FtdiPort.h"
#include "device/RawEventDecoder.h"
#include "recorder/RecorderStep.h"

#include <memory>

namespace qvx::device {
class Analyzer;
}

namespace qvx::app {

class Args;

// The analyzer of a recording: found, given its firmware, opened, with the
// decoder set to its ticks, and configured from the options.
struct ConnectedAnalyzer {
    ConnectedAnalyzer();
    ~ConnectedAnalyzer();

    device::FtdiPort port;
    // Goes before the port (declared after it): its shutdown command is sent
    // while the port is still open.
    std::unique_ptr<device::Analyzer> analyzer;
    device::RawEventDecoder decoder;
    device::DeviceDescriptor selected;
};

// The steps from the firmware option to a configured analyzer, in order: the
// firmware file (-f), the search with its answers (--show-analyzers, none
// found, several found), the firmware download when needed (-i), opening the
// analyzer with its time scale from the model table, the header check, the
// memory test (--memory-test), the configuration. An exit code ends the run.
StepOutcome ConnectAnalyzer(const Args& args, ConnectedAnalyzer& connected);

} // namespace qvx::app
