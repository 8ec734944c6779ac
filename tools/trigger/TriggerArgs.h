#pragma once

#include "toolchain/Arguments.h"
#include "tools/trigger/TriggerGate.h"

#include <string>

namespace qvx::app::trigger {

// What the options of qvx_trigger ask for.
struct TriggerOptions {
    GateSettings gate; // source, depths, multi-trigger, pass-through
    std::string define; // the -D chunk
    std::string scriptPath;
    bool singleInterpreter = false; // --sli
};

// Options of qvx_trigger.
class Args : public Arguments {
public:
    Args(int argc, char** argv) : Arguments(argc, argv) {}

    bool ParseCommandLine() override;
    // The tool has no configuration keys.
    bool ApplyConfigKey(const wxString& key, const wxString& value) override;

    const TriggerOptions& Options() const { return options_; }

private:
    // A depth option's value into out; false (said why) outside its range.
    bool Depth(const char* name, long value, int32_t& out) const;

    TriggerOptions options_;
};

} // namespace qvx::app::trigger
