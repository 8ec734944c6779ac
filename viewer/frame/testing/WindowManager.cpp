/*
 * Gives the display a window manager by asking xprop about the root window, starting openbox when
 * nothing answers and asking again until it does. Failure leaves a text in problem_ instead of
 * throwing, so a test checks IsRunning(), which asks the display afresh, and reports Problem().
 */
#include "viewer/frame/testing/WindowManager.h"

#include "libqvxcommon/files/FilePaths.h"

#include <chrono>
#include <csignal>
#include <thread>

namespace qvx::testing {

namespace {

// A manager that follows the desktop rules names its window on the root window.
bool ManagerRuns()
{
    const std::string xprop = qvx::common::FindProgramFile("xprop").utf8_string();
    if (xprop.empty())
        return false;
    qvx::testsupport::ProcessOptions options;
    options.pipeStdin = false;
    const auto result = qvx::testsupport::RunProgram(xprop, {"-root", "_NET_SUPPORTING_WM_CHECK"}, {}, options);
    // xprop can exit with 0 although the property is not set, so the output must also show a
    // window id.
    return result.status == 0 && result.out.find("window id #") != std::string::npos;
}

} // namespace

DesktopWindowManager::DesktopWindowManager()
{
    if (ManagerRuns())
        return;
    const std::string openbox = qvx::common::FindProgramFile("openbox").utf8_string();
    if (openbox.empty()) {
        problem_ = "openbox is not installed (scripts/install-deps.sh installs it)";
        return;
    }
    qvx::testsupport::ProcessOptions options;
    options.pipeStdin = false;
    options.pipeStdout = false;
    openbox_ = std::make_unique<qvx::testsupport::Process>(sandbox_, openbox, std::vector<std::string>{"--sm-disable"},
                                                          options);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ManagerRuns() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The loop ends on success or at the deadline; this last check tells which.
    if (!ManagerRuns())
        problem_ = "openbox did not start: " + openbox_->ErrorText();
}

DesktopWindowManager::~DesktopWindowManager()
{
    if (openbox_) {
        openbox_->Signal(SIGTERM);
        openbox_->Wait(std::chrono::seconds(10));
    }
}

bool DesktopWindowManager::IsRunning() const
{
    return ManagerRuns();
}

} // namespace qvx::testing
