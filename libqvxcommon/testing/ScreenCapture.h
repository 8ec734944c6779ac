#pragma once
// Captures the whole Xvfb screen (ImageMagick `import -window root`) into a PNG
// so that a reviewer can look at how windows are drawn. The path is printed on
// standard output and returned; an empty result means the capture failed.

#include <string>

namespace qvx::guitest {

// Writes `<folder>/<name>.png` (the folder is created when missing).
std::string CaptureScreenTo(const std::string& folder, const std::string& name);

#ifdef QVX_TEST_OUTPUT_DIR
// Into the build tree's test output folder.
inline std::string CaptureScreen(const std::string& name)
{
    return CaptureScreenTo(QVX_TEST_OUTPUT_DIR, name);
}
#endif

} // namespace qvx::guitest
