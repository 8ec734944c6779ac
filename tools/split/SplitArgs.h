#pragma once

#include "toolchain/Arguments.h"

#include <string>

namespace qvx::app::split {

inline constexpr int32_t kNoTimeSplit = 2147483647;
inline constexpr int32_t kMaxEventsPerFile = 536870911;

// Options of qvx_split.
class Args : public Arguments {
public:
    Args(int argc, char** argv) : Arguments(argc, argv) {}

    bool ParseCommandLine() override;
    bool ApplyConfigKey(const wxString& key, const wxString& value) override;

    bool dateTimeSuffix = false;
    std::string outputFolder; // empty, or ending with "/"
    bool numericSuffix = false;
    std::string prefix = "x";
    bool prefixGiven = false;
    int32_t keepMaxFiles = 2147483647;
    int32_t number = kMaxEventsPerFile;
    int32_t splitTime = kNoTimeSplit;
    int32_t suffixLength = 2;
    // A refused SPLIT_NUMBER or SPLIT_TIME of the configuration file.
    std::string configError;
};

} // namespace qvx::app::split
