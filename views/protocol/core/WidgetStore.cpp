/*
 * Holds one process-wide settings store and the path of its file, and moves the store's text
 * between the two. The path has to be set first: while it is empty, loading and saving return
 * false and touch nothing. The mutex here guards the path, not the store's contents.
 */
#include "views/protocol/core/WidgetStore.h"

#include "libqvxcommon/files/AtomicFile.h"
#include "libqvxcommon/files/ReadWholeFile.h"

#include <mutex>
#include <sstream>

namespace qvx::protocol {

namespace {

// A static inside a function is built on first use, so code running during static initialisation
// can call it too.
std::mutex& PathMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string& PathValue()
{
    static std::string path;
    return path;
}

// A settings file is small; a larger one is not ours.
constexpr std::size_t kMaxSettingsBytes = 4 << 20;

} // namespace

qvx::app::SharedStore& WidgetStore()
{
    static qvx::app::SharedStore store;
    return store;
}

void SetWidgetStorePath(const std::string& path)
{
    std::lock_guard lock(PathMutex());
    PathValue() = path;
}

std::string GetWidgetStorePath()
{
    std::lock_guard lock(PathMutex());
    // The copy is made while the lock is still held, so a caller never sees a path that is half
    // replaced.
    return PathValue();
}

std::string BuildWidgetStorePath(const std::string& templatesFolder, const std::string& projectName)
{
    if (templatesFolder.empty()) {
        return {};
    }
    std::string name = projectName;
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) {
        name.erase(0, slash + 1);
    }
    // The folder is cut off first, so a dot in a folder name cannot match. Only the last extension
    // goes, and a leading dot stays: "work/bus.v2.prj" gives "bus.v2", and ".demo" stays ".demo".
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    return templatesFolder + "/ProtocolView/" + name + ".qvxini";
}

bool LoadWidgetSettings()
{
    const std::string path = GetWidgetStorePath();
    if (path.empty()) {
        return false;
    }
    const qvx::common::WholeFile file = qvx::common::ReadWholeFile(path, kMaxSettingsBytes);
    if (!file.ok) {
        return false;
    }
    std::istringstream in(file.bytes);
    WidgetStore().ReadText(in);
    return true;
}

bool SaveWidgetSettings()
{
    const std::string path = GetWidgetStorePath();
    if (path.empty()) {
        return false;
    }
    std::ostringstream out;
    WidgetStore().WriteText(out);
    std::string error;
    return qvx::common::WriteFileAtomically(path, out.str(), error);
}

} // namespace qvx::protocol
