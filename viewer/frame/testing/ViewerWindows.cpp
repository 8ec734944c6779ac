#include "viewer/frame/testing/ViewerWindows.h"

#include "libqvxcommon/files/FilePaths.h"
#include "libqvxcommon/testing/Process.h"

#include <filesystem>
#include <sstream>
#include <thread>

namespace qvx::testing {

namespace {

qvx::testsupport::RunResult Run(const char* tool, const std::vector<std::string>& arguments)
{
    const std::string path = qvx::common::FindProgramFile(tool).utf8_string();
    if (path.empty()) {
        qvx::testsupport::RunResult missing;
        missing.err = std::string(tool) + " is not installed (scripts/install-deps.sh installs it)";
        return missing;
    }
    qvx::testsupport::ProcessOptions options;
    options.pipeStdin = false;
    return qvx::testsupport::RunProgram(path, arguments, {}, options);
}

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

} // namespace

std::vector<std::string> VisibleWindowsOf(pid_t pid)
{
    return Words(Run("xdotool", {"search", "--onlyvisible", "--pid", std::to_string(pid)}).out);
}

std::string WindowName(const std::string& window)
{
    std::string name = Run("xdotool", {"getwindowname", window}).out;
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
        name.pop_back();
    return name;
}

std::string WaitForWindowOf(pid_t pid, const std::string& name, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        for (const auto& window : VisibleWindowsOf(pid))
            if (name.empty() || WindowName(window).find(name) != std::string::npos)
                return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

std::string WaitForMainWindowOf(pid_t pid, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        for (const auto& window : VisibleWindowsOf(pid)) {
            // The toolkit marks its dialogs and message boxes; a frame is a normal window.
            const std::string type = Run("xprop", {"-id", window, "_NET_WM_WINDOW_TYPE"}).out;
            if (type.find("_NET_WM_WINDOW_TYPE_NORMAL") != std::string::npos)
                return window;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

bool SendKeysTo(const std::string& window, const std::string& keys)
{
    if (Run("xdotool", {"windowfocus", "--sync", window}).status != 0)
        return false;
    return Run("xdotool", {"key", "--clearmodifiers", keys}).status == 0;
}

bool TypeTextTo(const std::string& window, const std::string& text)
{
    if (Run("xdotool", {"windowfocus", "--sync", window}).status != 0)
        return false;
    return Run("xdotool", {"type", "--clearmodifiers", "--delay", "20", text}).status == 0;
}

std::string CaptureWindow(const std::string& window, const std::string& path)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    // Without a compositor the parts another window covers read back black.
    Run("xdotool", {"windowraise", window});
    if (Run("import", {"-window", window, path}).status != 0 || !std::filesystem::exists(path))
        return {};
    return path;
}

} // namespace qvx::testing
