#pragma once
// A window manager on the test's display, as a user's desktop has one, so that
// placement and the first size events are those users meet.

#include "libqvxcommon/testing/Process.h"
#include "libqvxcommon/testing/Sandbox.h"

#include <memory>

namespace qvx::testing {

// Starts openbox on the display unless a window manager already runs there;
// stops the one it started at the end.
class DesktopWindowManager {
public:
    DesktopWindowManager();
    ~DesktopWindowManager();
    DesktopWindowManager(const DesktopWindowManager&) = delete;
    DesktopWindowManager& operator=(const DesktopWindowManager&) = delete;

    // A window manager runs on the display (this one's or another's).
    bool IsRunning() const;
    // Why none runs, for the test's message.
    const std::string& Problem() const { return problem_; }

private:
    qvx::testsupport::Sandbox sandbox_;
    std::unique_ptr<qvx::testsupport::Process> openbox_;
    std::string problem_;
};

} // namespace qvx::testing
