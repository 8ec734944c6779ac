#include "viewer/frame/testing/ViewerWindows.h"

#include "libqvxcommon/files/FilePaths.h"
#include "libqvxcommon/testing/Process.h"

#include <algorithm>
#include <cstdlib>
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

WindowExtent WindowSizeOf(const std::string& window)
{
    WindowExtent extent;
    std::istringstream lines(Run("xdotool", {"getwindowgeometry", "--shell", window}).out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("WIDTH=", 0) == 0)
            extent.width = std::atoi(line.c_str() + 6);
        else if (line.rfind("HEIGHT=", 0) == 0)
            extent.height = std::atoi(line.c_str() + 7);
    }
    return extent;
}

bool MoveWindow(const std::string& window, int x, int y)
{
    return Run("xdotool", {"windowmove", "--sync", window, std::to_string(x), std::to_string(y)}).status == 0;
}

bool MinimiseWindow(const std::string& window)
{
    return Run("xdotool", {"windowminimize", "--sync", window}).status == 0;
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

std::string WaitForWindowOfType(pid_t pid, const std::string& type, std::chrono::milliseconds timeout)
{
    const std::string wanted = "_NET_WM_WINDOW_TYPE_" + type;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        for (const auto& window : VisibleWindowsOf(pid)) {
            // The toolkit marks its windows: frames are normal, dialogs and menus say so.
            std::string types = Run("xprop", {"-id", window, "_NET_WM_WINDOW_TYPE"}).out;
            for (char& c : types)
                if (c == ',' || c == '\n')
                    c = ' ';
            for (const auto& word : Words(types))
                if (word == wanted)
                    return window;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

std::string WaitForMainWindowOf(pid_t pid, std::chrono::milliseconds timeout)
{
    return WaitForWindowOfType(pid, "NORMAL", timeout);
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

bool CloseWithKeys(pid_t pid, const std::string& window, const std::string& keys, std::chrono::milliseconds timeout)
{
    const auto shows = [&] {
        const auto windows = VisibleWindowsOf(pid);
        return std::find(windows.begin(), windows.end(), window) != windows.end();
    };
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (shows()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        // A window that went meanwhile takes no focus, so no key reaches another.
        if (!SendKeysTo(window, keys))
            return !shows();
        const auto round = std::min(end, std::chrono::steady_clock::now() + std::chrono::seconds(5));
        while (shows() && std::chrono::steady_clock::now() < round)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

bool AnswerFileChooser(pid_t pid, const std::string& chooser, const std::string& path)
{
    const auto open = [&] {
        const auto windows = VisibleWindowsOf(pid);
        return std::find(windows.begin(), windows.end(), chooser) != windows.end();
    };
    // The chooser completes what is typed from the folders it reads meanwhile;
    // a completion that comes in while the path is typed can leave the field
    // short of it, and the chooser stays open. Then the field gets the path
    // again, over what it holds, until the chooser takes it: a slow chooser
    // costs rounds, not the answer.
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (open()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        // Ctrl+A selects what a save chooser's name field holds (an open
        // chooser's files, the first round); the first key of the path then
        // opens an open chooser's location field.
        if (!SendKeysTo(chooser, "ctrl+a") || !TypeTextTo(chooser, path) || !SendKeysTo(chooser, "Return"))
            return !open();
        const auto round = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (open() && std::chrono::steady_clock::now() < round)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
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
