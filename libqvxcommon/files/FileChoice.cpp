/*
 * Turns the name a file chooser returned into a decision to open, save, cancel or refuse, using
 * only the path and the file system. DecideSave runs ForcedPath first, then IsUsable, then the
 * overwrite question; DecideOpen needs IsUsable alone. Both remember the folder only once the
 * choice is accepted, and StartFolder offers it to the next chooser. That folder is one string
 * shared by all FileChoice objects.
 */
#include "libqvxcommon/files/FileChoice.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace qvx::common {

namespace {

// A static inside the function exists from the first call on, so other static objects may use it
// during their own construction.
std::string& Remembered()
{
    static std::string folder;
    return folder;
}

// The folder part without its trailing "/" ("" for a bare name), and the name.
std::pair<std::string, std::string> SplitPath(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {std::string(), path};
    // The root keeps its slash: "/a.txt" gives "/" and "a.txt", while "dir/a.txt" gives "dir" and
    // "a.txt". A path ending in "/" has an empty name.
    return {path.substr(0, slash == 0 ? 1 : slash), path.substr(slash + 1)};
}

std::string FolderOrDot(const std::string& path)
{
    std::string folder = SplitPath(path).first;
    return folder.empty() ? std::string(".") : folder;
}

// 0 when the folder exists and allows the access, else the errno that says why.
int FolderAccessError(const std::string& folder, int access)
{
    // stat follows symbolic links, so a link to a folder counts as a folder.
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode))
        return ENOTDIR;
    return ::access(folder.c_str(), access) == 0 ? 0 : errno;
}

void SetReason(std::string* reason, std::string text)
{
    if (reason)
        *reason = std::move(text);
}

std::string ErrnoText(int error)
{
    return std::strerror(error);
}

} // namespace

FileChoice::FileChoice(Mode mode, std::string extension, ExtensionRule rule)
    : mode_(mode), extension_(std::move(extension)), rule_(rule)
{
}

std::string FileChoice::ForcedPath(const std::string& chosen) const
{
    if (mode_ != Mode::Save || extension_.empty() || chosen.empty())
        return chosen;
    const auto [folder, name] = SplitPath(chosen);
    if (name.empty())
        return chosen;
    // Everything up to and including the last slash, kept as typed, so a dot in a folder name is
    // never taken for an extension.
    const std::string prefix = chosen.substr(0, chosen.size() - name.size());
    // A leading dot starts a name, not an extension (".hidden").
    const std::size_t dot = name.rfind('.');
    const bool hasDot = dot != std::string::npos && dot > 0;
    if (hasDot && name.compare(dot + 1, std::string::npos, extension_) == 0)
        return chosen;
    // With "qvxlog", "trace." becomes "trace.qvxlog" because the empty extension is cut off, and
    // ".hidden" becomes ".hidden.qvxlog".
    if (rule_ == ExtensionRule::Replace)
        return prefix + (hasDot ? name.substr(0, dot) : name) + "." + extension_;
    // The dot is already there: "trace." becomes "trace.qvxlog", not "trace..qvxlog".
    if (name.back() == '.')
        return chosen + extension_;
    return chosen + "." + extension_;
}

bool FileChoice::IsUsable(const std::string& path, std::string* reason) const
{
    if (path.empty() || SplitPath(path).second.empty()) {
        SetReason(reason, "no file name was given");
        return false;
    }
    struct stat info {};
    const bool exists = ::stat(path.c_str(), &info) == 0;
    if (mode_ == Mode::Open) {
        if (!exists) {
            SetReason(reason, path + ": " + ErrnoText(errno));
            return false;
        }
        if (S_ISDIR(info.st_mode)) {
            SetReason(reason, path + " is a folder");
            return false;
        }
        if (::access(path.c_str(), R_OK) != 0) {
            SetReason(reason, path + ": " + ErrnoText(errno));
            return false;
        }
        return true;
    }
    // The folder is checked even when the file exists. Creating or renaming an entry in it needs
    // write and search rights together, hence both bits.
    const std::string folder = FolderOrDot(path);
    if (const int error = FolderAccessError(folder, W_OK | X_OK); error != 0) {
        SetReason(reason, "cannot write in the folder " + folder + ": " + ErrnoText(error));
        return false;
    }
    if (exists && S_ISDIR(info.st_mode)) {
        SetReason(reason, path + " is a folder");
        return false;
    }
    if (exists && ::access(path.c_str(), W_OK) != 0) {
        SetReason(reason, path + ": " + ErrnoText(errno));
        return false;
    }
    return true;
}

SaveChoice FileChoice::DecideSave(const std::string& chosen,
                                  const std::function<bool(const std::string& path)>& confirmOverwrite) const
{
    // The outcome starts as Cancelled, so each early return that sets nothing else means that no
    // file is to be written.
    SaveChoice choice;
    if (chosen.empty())
        return choice;
    choice.path = ForcedPath(chosen);
    if (!IsUsable(choice.path, &choice.reason)) {
        choice.outcome = SaveChoice::Outcome::Refused;
        return choice;
    }
    struct stat info {};
    // Without a callback an existing file is kept. A declined overwrite still returns the forced
    // path, so callers must test the outcome and not whether the path is empty.
    if (::stat(choice.path.c_str(), &info) == 0 && !(confirmOverwrite && confirmOverwrite(choice.path)))
        return choice;
    choice.outcome = SaveChoice::Outcome::Save;
    RememberFolderOf(choice.path);
    return choice;
}

std::string FileChoice::DecideOpen(const std::string& chosen) const
{
    if (!IsUsable(chosen))
        return std::string();
    RememberFolderOf(chosen);
    return chosen;
}

std::string FileChoice::StartFolder(const std::string& fallback) const
{
    const std::string& folder = Remembered();
    if (folder.empty())
        return fallback;
    // Listing a folder needs read and entering it needs search, while a save needs write instead
    // of read. A folder that fails the test stays remembered and may serve a later chooser.
    const int access = mode_ == Mode::Save ? (W_OK | X_OK) : (R_OK | X_OK);
    return FolderAccessError(folder, access) == 0 ? folder : fallback;
}

// The reference shows later choices too; copy the string to keep the present value.
const std::string& FileChoice::RememberedFolder()
{
    return Remembered();
}

void FileChoice::RememberFolderOf(const std::string& path)
{
    // A bare name is stored as ".", which means whatever the working folder is when it is used.
    Remembered() = FolderOrDot(path);
}

void FileChoice::ForgetFolder()
{
    Remembered().clear();
}

} // namespace qvx::common
