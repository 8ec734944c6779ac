#pragma once

#include <functional>
#include <string>

namespace qvx::app {

// The user's desktop folder, the default folder of automatic saving. The server
// points the source at the toolkit's standard paths (the XDG desktop folder);
// until then, and in headless programs, it is the home folder.
using DesktopFolderSource = std::function<std::string()>;

// Replaces the source and returns the previous one (tests restore it).
DesktopFolderSource SetDesktopFolderSource(DesktopFolderSource source);

std::string DesktopFolder();

} // namespace qvx::app
