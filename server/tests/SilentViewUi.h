#pragma once
// A view-message window that answers yes and shows nothing: for the tests
// of the view bookkeeping, which look only at the project.
#include "server/core/ViewMessages.h"

#include <cstdint>
#include <string>

namespace qvx::server::test {

class SilentViewUi : public ViewMessageUi {
public:
    bool ConfirmViewDefaults() override { return true; }
    void SendAnalyzerCommand(const std::string&) override {}
    void ShowManual(const std::string&) override {}
    void ShowRegions() override {}
    void AddRegion(std::int64_t, std::int64_t) override {}
    void OpenScriptEditor(const std::string&) override {}
};

} // namespace qvx::server::test
