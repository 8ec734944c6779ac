#pragma once
// Captures the whole Xvfb screen (ImageMagick `import -window root`) into a PNG
// so that a reviewer can look at how windows are drawn. The path is printed on
// standard output and returned; an empty result means the capture failed.

#include <string>

namespace qvx::guitest {

// Writes `<folder>/<name>.png` (the folder is created when missing).
std::string CaptureScreenTo(const std::string& folder, const std::string& name);

// Into the build tree's test output folder.
std::string CaptureScreen(const std::string& name);

} // namespace qvx::guitest
