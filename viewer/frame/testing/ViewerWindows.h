#pragma once
// The windows of a viewer that runs as a child process, on the test's Xvfb
// display: found by the child's process id, read, captured and given keys
// with xdotool and ImageMagick's import. Bare Xvfb has no window manager, so
// there is no close box: a user's close is a key (Ctrl+Q) or a tool.

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qvx::testing {

// The visible top-level windows of a process (X window ids as decimal text).
std::vector<std::string> VisibleWindowsOf(pid_t pid);
// Waits until the process shows a window whose name contains `name` (any
// window when empty); its id, or empty on timeout.
std::string WaitForWindowOf(pid_t pid, const std::string& name = {},
                            std::chrono::milliseconds timeout = std::chrono::seconds(30));
// Waits until the process shows its main window: a visible window of the
// process that is no dialog (the title is the program's to choose); its id,
// or empty on timeout.
std::string WaitForMainWindowOf(pid_t pid, std::chrono::milliseconds timeout = std::chrono::seconds(60));
// Waits until the process shows a window of the desktop type ("NORMAL",
// "DIALOG", "POPUP_MENU": _NET_WM_WINDOW_TYPE_ and the type); its id, or empty.
std::string WaitForWindowOfType(pid_t pid, const std::string& type,
                                std::chrono::milliseconds timeout = std::chrono::seconds(60));
std::string WindowName(const std::string& window);
// Focuses the window and types the keys ("ctrl+q", "Return").
bool SendKeysTo(const std::string& window, const std::string& keys);
// Focuses the window and types the text as the keyboard would.
bool TypeTextTo(const std::string& window, const std::string& text);
// Presses the keys on a window of the process until it no longer shows
// (Escape or Return on a dialog): a key sent while the window manager still
// hands a new window the focus reaches no widget on a busy machine. Keys go
// again only to the window itself, every few seconds; true once it is gone.
bool CloseWithKeys(pid_t pid, const std::string& window, const std::string& keys,
                   std::chrono::milliseconds timeout = std::chrono::seconds(60));
// Gives a GTK file chooser of the process a path and accepts it; true once
// the chooser has closed.
bool AnswerFileChooser(pid_t pid, const std::string& chooser, const std::string& path);
// The window's size on the screen (its client area), 0 x 0 when unknown.
struct WindowExtent {
    int width = 0;
    int height = 0;
};
WindowExtent WindowSizeOf(const std::string& window);
// Moves the window's frame to a place of the screen, as a user drags it.
bool MoveWindow(const std::string& window, int x, int y);
// Minimises the window as its title bar's button would (under a window manager).
bool MinimiseWindow(const std::string& window);
// A PNG of the window alone; the path, or empty when the capture failed.
std::string CaptureWindow(const std::string& window, const std::string& path);

} // namespace qvx::testing
