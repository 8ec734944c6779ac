/*
 * Notices that a file changed by comparing stamps, and copies a dropped file into a folder. File
 * system failures are taken through error codes, so they turn into an empty stamp or a filled-in
 * result. Watch must come before TakeChange can report anything, and Forget ends the watch.
 */
#include "viewer/frame/core/ScriptFiles.h"

#include <system_error>

namespace qvx::app {

namespace fs = std::filesystem;

std::optional<ScriptFileWatch::Stamp> ScriptFileWatch::StampOf(const std::string& path)
{
    std::error_code error;
    const fs::file_time_type time = fs::last_write_time(path, error);
    if (error)
        return std::nullopt;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error)
        return std::nullopt;
    // Both parts are needed: a save within one time tick shows only in the size, an edit of equal
    // length only in the time.
    return Stamp{time, size};
}

void ScriptFileWatch::Watch(const std::string& path)
{
    path_ = path;
    seen_ = StampOf(path);
}

void ScriptFileWatch::Forget()
{
    path_.clear();
    seen_.reset();
}

bool ScriptFileWatch::TakeChange()
{
    if (path_.empty())
        return false;
    const std::optional<Stamp> now = StampOf(path_);
    // A file that is gone reports nothing and keeps the old stamp. One that was missing at Watch
    // has no stamp, so its first appearance counts as a change.
    if (!now || now == seen_)
        return false;
    seen_ = now;
    return true;
}

ScriptImport ImportScriptFile(const std::string& source, const std::string& folder,
                              const std::function<bool(const std::string& fileName)>& confirmOverwrite)
{
    ScriptImport import;
    const fs::path from(source);
    // Only the last extension counts, and case matters: "a.b.qvxtml" gives the name "a.b", while
    // "a.QVXTML" leaves the result at NotAScript.
    if (from.extension() != ".qvxtml" || from.stem().empty())
        return import;
    const fs::path to = fs::path(folder) / from.filename();
    import.name = from.stem().string();
    import.target = to.string();
    std::error_code error;
    // This comes before the overwrite question, so the user is not asked about replacing a file
    // with itself, which copy_file would refuse.
    if (fs::exists(to, error) && fs::equivalent(from, to, error)) {
        import.result = ScriptImportResult::Imported;
        return import;
    }
    if (!fs::is_regular_file(from, error)) {
        import.result = ScriptImportResult::Failed;
        import.error = "'" + source + "' is not a file that can be read";
        return import;
    }
    fs::create_directories(folder, error);
    if (error) {
        import.result = ScriptImportResult::Failed;
        import.error = "the folder '" + folder + "' could not be made: " + error.message();
        return import;
    }
    // symlink_status looks at the link itself, so a link whose target is gone still counts as an
    // existing name.
    const bool exists = fs::exists(fs::symlink_status(to, error));
    if (exists && !confirmOverwrite(from.filename().string())) {
        import.result = ScriptImportResult::Declined;
        return import;
    }
    // The look at a missing target may leave an error behind, which is not the copy's.
    error.clear();
    // Without consent the copy runs with none, so a target that appeared since the check makes it
    // fail rather than be overwritten.
    const bool copied =
        fs::copy_file(from, to, exists ? fs::copy_options::overwrite_existing : fs::copy_options::none, error);
    if (!copied || error) {
        import.result = ScriptImportResult::Failed;
        import.error = "Failed to copy the file '" + source + "' to '" + to.string() + "'" +
            (error ? ": " + error.message() : std::string());
        return import;
    }
    import.result = ScriptImportResult::Imported;
    return import;
}

} // namespace qvx::app
