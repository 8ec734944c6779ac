/*
 * Holds the settings of qvx_format, whose defaults stand until the command line or a configuration
 * key replaces them through the two overrides.
 */
#pragma once

#include "toolchain/Arguments.h"
#include "tools/format/CompileFormat.h"

#include <string>

namespace qvx::app::format {

// Options of qvx_format.
class Args : public Arguments {
public:
    Args(int argc, char** argv) : Arguments(argc, argv) {}

    bool ParseCommandLine() override;
    bool ApplyConfigKey(const wxString& key, const wxString& value) override;

    std::string format = kDefaultFormat;
    bool lineFeed = true;
    std::string outputFile;
    std::string signalNames;
};

} // namespace qvx::app::format
