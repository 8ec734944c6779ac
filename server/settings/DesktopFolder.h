#pragma once

#include <functional>
#include <string>

namespace qvx::app {

// The user's desktop folder, the default folder of automatic saving: the XDG
// desktop folder when it exists, else the home folder. Tests replace the source.
using DesktopFolderSource = std::function<std::string()>;

// Replaces the source and returns the previous one (tests restore it).
DesktopFolderSource SetDesktopFolderSource(DesktopFolderSource source);

std::string DesktopFolder();

} // namespace qvx::app
