/*
 * Names, creates and cleans up record files, which are meant to lie in a folder that only the
 * current user can write into. ChooseRecordFolder picks that folder by a chain of fallbacks,
 * CreateRecordFile draws random names in it, and CreateTempFile makes each file exclusively. The
 * cleanup goes the other way: IsRecordFileName filters a folder's entries, and IsStaleOwnFile then
 * decides whether a file may be unlinked. Both sides rest on a writer keeping a flock on its file
 * for as long as it lives, since a free lock is the sign of a dead writer.
 */
#include "libqvxcommon/files/RecordFiles.h"

#include "libqvxcommon/files/FilePaths.h"
#include "libqvxcommon/ipc/SharedNames.h"

#include <wx/filename.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace qvx::common {

namespace {

constexpr int kMaxAlternativeNames = 99;

// A writer makes its file, then sizes and locks it a moment later: an empty,
// young file may be one that is still being set up.
constexpr std::time_t kSetupGraceSeconds = 60;

// Ours, a plain file, and no writer holds its lock.
bool IsStaleOwnFile(const std::string& path)
{
    // lstat does not follow links, so a symbolic link fails the regular-file test and is never
    // taken for a stale file.
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid())
        return false;
    // An empty file changed 59 seconds ago is left alone; at 60 seconds the lock decides. A file
    // that already has content goes straight to the lock test.
    if (info.st_size == 0 && std::time(nullptr) - info.st_mtime < kSetupGraceSeconds)
        return false;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // LOCK_NB makes this a probe: it fails at once when a writer holds the lock. A lock gained
    // here goes away with the close below.
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return free;
}

wxString EnvironmentText(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? wxString::FromUTF8(value) : wxString();
}

// A folder of ours that nobody else may write into.
bool IsPrivateFolder(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
        (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Makes the folder (and its parents) when missing; true when it is then
// private: owner-only if made or already ours, never one of another user.
bool MakePrivateFolder(const std::string& path)
{
    std::error_code error;
    std::filesystem::create_directories(path, error);
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return false;
    // The mask includes the setuid, setgid and sticky bits, so a folder with mode 2700 is set to
    // 0700 just like one with 0755.
    if ((info.st_mode & 07777) != 0700 && chmod(path.c_str(), 0700) != 0)
        return false;
    return IsPrivateFolder(path);
}

// 16 hex digits from the kernel's random source.
wxString RandomHexText()
{
    std::uint64_t value = 0;
    // A short or failed read falls back to two 32-bit draws joined into one 64-bit value.
    if (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) {
        std::random_device device;
        value = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }
    // The zero padding matters: IsRecordFileName accepts a hex suffix only at exactly 16
    // characters.
    return wxString::Format("%016llx", static_cast<unsigned long long>(value));
}

wxString CreateExclusive(const std::string& path)
{
    // O_EXCL lets the call succeed only if it made the file itself. On failure errno tells
    // CreateTempFile whether the name was taken.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return {};
    close(fd);
    return wxString::FromUTF8(path);
}

} // namespace

wxString CreateTempFile(const wxString& folder, const wxString& name)
{
    // A slash in the name could lead out of the folder, so such a name is refused, as is an empty
    // one.
    if (name.empty() || name.Contains("/"))
        return {};
    const wxString where = folder.empty() ? GetTempFolder() : folder;
    const std::string path = wxFileName(NormalizePath(where), name).GetFullPath().utf8_string();
    wxString created = CreateExclusive(path);
    // Only a taken name is worth a second try, and only once the stale file is gone. If another
    // process takes the name in between, O_EXCL makes the second try fail too.
    if (created.empty() && errno == EEXIST && IsStaleOwnFile(path) && unlink(path.c_str()) == 0)
        created = CreateExclusive(path);
    return created;
}

wxString MakeRecordFileName()
{
    return wxString::Format("qvx-log-%u.", static_cast<unsigned>(getpid())) +
        qvx::ipc::Crc32Text(qvx::ipc::LoginName());
}

namespace {

wxString NotPrivateReason(const wxString& folder, const struct stat& info)
{
    // The order mirrors the tests of IsPrivateFolder: with owner and kind ruled out, only the
    // write bits are left as the reason. A folder like /tmp with mode 01777 is shown as "mode
    // 1777".
    if (info.st_uid != geteuid())
        return wxString::Format("the folder %s belongs to another user", folder);
    if (!S_ISDIR(info.st_mode))
        return wxString::Format("%s is not a folder", folder);
    return wxString::Format("other users can write into the folder %s (mode %04o)", folder,
                            static_cast<unsigned>(info.st_mode & 07777));
}

} // namespace

wxString ChooseRecordFolder(const wxString& folder, bool chosen, wxString* why)
{
    const wxString given = NormalizePath(folder.empty() ? GetTempFolder() : folder);
    struct stat info {};
    // A folder that is not there stays the answer: the error then names it.
    if (stat(given.utf8_str(), &info) != 0 || IsPrivateFolder(given.utf8_string()))
        return given;
    // Said only for a folder that somebody chose (-T, TMP, TEMP).
    auto instead = [&](const wxString& used, const char* how) {
        // `why` is written only on a fallback from a chosen folder; otherwise it keeps what the
        // caller put in.
        if (why != nullptr && chosen)
            *why = NotPrivateReason(given, info) + ": the record file goes into " + used + how;
        return used;
    };
    // A folder of our own inside the chosen one keeps the record on the disk
    // that was chosen for it.
    if (chosen && S_ISDIR(info.st_mode)) {
        const std::string inside = given.utf8_string() + "/qvx-" + std::to_string(geteuid());
        if (MakePrivateFolder(inside))
            return instead(wxString::FromUTF8(inside), ", a private folder made inside it");
    }
    wxString cache = EnvironmentText("XDG_CACHE_HOME");
    // Only absolute paths count. A relative or unset XDG_CACHE_HOME gives way to HOME, and if that
    // is not absolute either, the cache step is skipped.
    if (!cache.StartsWith("/")) {
        const wxString home = EnvironmentText("HOME");
        cache = home.StartsWith("/") ? home + "/.cache" : wxString();
    }
    if (!cache.empty()) {
        const std::string own = NormalizePath(cache).utf8_string() + "/qvx";
        if (MakePrivateFolder(own))
            return instead(wxString::FromUTF8(own), " instead");
    }
    const wxString runtime = EnvironmentText("XDG_RUNTIME_DIR");
    // Unlike the folders above, this one is only checked, neither created nor given another mode.
    if (runtime.StartsWith("/") && IsPrivateFolder(runtime.utf8_string()))
        return instead(NormalizePath(runtime), " instead");
    if (why != nullptr && chosen)
        *why = NotPrivateReason(given, info) + ", and no private folder could be made: the record file goes into it";
    return given;
}

wxString CreateRecordFile(const wxString& folder, bool chosen)
{
    const wxString where = ChooseRecordFolder(folder, chosen);
    const wxString base = MakeRecordFileName();
    wxString path;
    // Each round draws a new suffix, up to 100 rounds. A failure other than a taken name also uses
    // up its rounds and ends in an empty result.
    for (int n = 0; path.empty() && n <= kMaxAlternativeNames; ++n)
        path = CreateTempFile(where, base + "-" + RandomHexText());
    return path;
}

bool IsRecordFileName(const wxString& name)
{
    // qvx-log-<digits>.<digits>, optionally -<one or two digits>
    const std::string text = name.utf8_string();
    const std::string prefix = "qvx-log-";
    if (text.compare(0, prefix.size(), prefix) != 0)
        return false;
    std::size_t at = prefix.size();
    // Reads a run of one to `most` digits at `at` and fails if another digit follows, so a longer
    // number is not accepted in part. Ten digits are enough for any 32-bit value (4294967295).
    auto digits = [&](std::size_t most) {
        std::size_t n = 0;
        while (at < text.size() && n < most && text[at] >= '0' && text[at] <= '9') {
            ++at;
            ++n;
        }
        return n > 0 && (at == text.size() || text[at] < '0' || text[at] > '9');
    };
    if (!digits(10) || at >= text.size() || text[at++] != '.' || !digits(10))
        return false;
    if (at == text.size())
        return true;
    if (text[at++] != '-')
        return false;
    const std::string rest = text.substr(at);
    // Sixteen characters can only be the random suffix, in lower case as RandomHexText writes it;
    // every other length must be one or two digits up to the end of the name.
    if (rest.size() == 16)
        return rest.find_first_not_of("0123456789abcdef") == std::string::npos;
    return digits(2) && at == text.size();
}

namespace {

int RemoveStaleRecordFilesIn(const std::string& where)
{
    DIR* dir = opendir(where.c_str());
    if (dir == nullptr)
        return 0;
    int removed = 0;
    while (const dirent* entry = readdir(dir)) {
        // The name is tested first, so files that are not records are neither opened nor locked.
        if (!IsRecordFileName(wxString::FromUTF8(entry->d_name)))
            continue;
        const std::string path = where + "/" + entry->d_name;
        if (IsStaleOwnFile(path) && unlink(path.c_str()) == 0)
            ++removed;
    }
    closedir(dir);
    return removed;
}

} // namespace

int RemoveStaleRecordFiles(const wxString& folder, bool chosen)
{
    const std::string where = NormalizePath(folder.empty() ? GetTempFolder() : folder).utf8_string();
    const std::string records = ChooseRecordFolder(folder, chosen).utf8_string();
    // When both names are the same folder it is scanned once. Otherwise the given folder is
    // scanned as well, for records that lie there rather than in the private one.
    return RemoveStaleRecordFilesIn(where) + (records != where ? RemoveStaleRecordFilesIn(records) : 0);
}

} // namespace qvx::common
