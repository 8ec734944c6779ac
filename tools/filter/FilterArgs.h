#pragma once

#include "toolchain/Arguments.h"
#include "tools/filter/PassFilter.h"

#include <string>

namespace qvx::app::filter {

// Options of qvx_filter.
class Args : public Arguments {
public:
    Args(int argc, char** argv) : Arguments(argc, argv) {}

    bool ParseCommandLine() override;
    bool ApplyConfigKey(const wxString& key, const wxString& value) override;

    int32_t mask = 0;
    PassRange range;

private:
    // Each reads its value by the tool's rule and warns when the value is not
    // taken as written.
    void TakeRange(const std::string& option, const std::string& text, int32_t kind);
    void TakeSignals(const std::string& option, const std::string& text);
};

} // namespace qvx::app::filter
