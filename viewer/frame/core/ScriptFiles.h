#pragma once
// A view's script files (the data view's scripts, the protocol view's templates):
// noticing that the loaded one changed on disk, and taking a dropped file into the
// script folder.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace qvx::app {

// The modification time of the file last read, kept to the file system's precision
// (nanoseconds), and its size. Any change of either counts (also one to an older
// time: a file put back from a copy; or a save within the same time stamp).
class ScriptFileWatch {
public:
    // Remembers the path and its time now (none when it cannot be read).
    void Watch(const std::string& path);
    void Forget();
    const std::string& Path() const { return path_; }
    // True when the watched file exists and its time differs from the one seen; the
    // new time is then the one seen, so a load that fails is tried again only when the
    // file changes once more.
    bool TakeChange();

private:
    struct Stamp {
        std::filesystem::file_time_type time;
        std::uintmax_t size = 0;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    static std::optional<Stamp> StampOf(const std::string& path);

    std::string path_;
    std::optional<Stamp> seen_;
};

enum class ScriptImportResult {
    NotAScript, // the extension is not exactly "qvxtml": ignored
    Declined, // the target exists and the user kept it
    Failed, // the folder or the copy failed: see error
    Imported, // copied, or already the file in the folder
};

struct ScriptImport {
    ScriptImportResult result = ScriptImportResult::NotAScript;
    std::string name; // the script's name (file name without extension)
    std::string target; // its path in the folder
    std::string error;
};

// Copies a dropped file into the script folder (made when missing). When a file of
// that name is there already, confirmOverwrite(file name) decides; a dropped file that
// already is that file is taken without a copy.
ScriptImport ImportScriptFile(const std::string& source, const std::string& folder,
                              const std::function<bool(const std::string& fileName)>& confirmOverwrite);

} // namespace qvx::app
