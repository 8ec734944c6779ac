/*
 * Runs ImageMagick's import as a child process to write the X root window to a PNG, and counts it
 * a success only when the exit status is zero and the file exists. CaptureScreen only supplies the
 * test output folder; CaptureScreenTo does the work.
 */
#include "libqvxcommon/testing/ScreenCapture.h"

#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/TreeFolders.h"

#include <wx/utils.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace qvx::guitest {

std::string CaptureScreenTo(const std::string& folder, const std::string& name)
{
    std::error_code error;
    // With the error code overload a failure here does not throw; it shows up below as a failed
    // capture.
    std::filesystem::create_directories(folder, error);
    const std::string path = (std::filesystem::path(folder) / (name + ".png")).string();
    SettleWindows();
    // An argument vector, no shell: the path may hold anything.
    const char* const argv[] = {"import", "-window", "root", path.c_str(), nullptr};
    const long status = wxExecute(argv, wxEXEC_SYNC | wxEXEC_NODISABLE, nullptr, nullptr);
    if (status != 0 || !std::filesystem::exists(path)) {
        std::printf("screen capture failed (status %ld): %s\n", status, path.c_str());
        return {};
    }
    std::printf("screen capture: %s\n", path.c_str());
    std::fflush(stdout);
    return path;
}

std::string CaptureScreen(const std::string& name)
{
    return CaptureScreenTo(qvx::testsupport::TestOutputFolder(), name);
}

} // namespace qvx::guitest
