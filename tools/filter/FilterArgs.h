#pragma once

#include "recorder/toolchain/Arguments.h"
#include "tools/filter/PassFilter.h"

namespace qvx::app::filter {

// Options of qvx_filter.
class Args : public Arguments {
public:
    Args(int argc, char** argv) : Arguments(argc, argv) {}

    bool ParseCommandLine() override;
    bool ApplyConfigKey(const wxString& key, const wxString& value) override;

    int32_t mask = 0;
    PassRange range;
};

} // namespace qvx::app::filter
