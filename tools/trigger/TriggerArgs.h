#pragma once

#include "recorder/toolchain/Arguments.h"

#include <string>

namespace qvx::app::trigger {

// Options of qvx_trigger.
class Args : public Arguments {
public:
    Args(int argc, char** argv) : Arguments(argc, argv) {}

    bool ParseCommandLine() override;
    // The tool has no configuration keys.
    bool ApplyConfigKey(const wxString& key, const wxString& value) override;

    std::string define;
    bool multiTrigger = false;
    bool passThrough = false;
    int32_t preTrigger = 4096;
    int32_t postTrigger = -1; // no end
    std::string scriptPath;
    bool singleInterpreter = false;
    int32_t triggerSource = 0; // 0 data, 1 signal
};

} // namespace qvx::app::trigger
