#include "libqvxcommon/files/RecordFiles.h"

#include "libqvxcommon/files/FilePaths.h"
#include "libqvxcommon/files/FreeFileName.h"
#include "libqvxcommon/ipc/SharedNames.h"

#include <wx/filename.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace qvx::common {

namespace {

constexpr int kMaxAlternativeNames = 99;

// A writer makes its file, then sizes and locks it a moment later: an empty,
// young file may be one that is still being set up.
constexpr std::time_t kSetupGraceSeconds = 60;

// Ours, a plain file, and no writer holds its lock.
bool IsStaleOwnFile(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid())
        return false;
    if (info.st_size == 0 && std::time(nullptr) - info.st_mtime < kSetupGraceSeconds)
        return false;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return free;
}

wxString CreateExclusive(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return {};
    close(fd);
    return wxString::FromUTF8(path);
}

} // namespace

wxString CreateTempFile(const wxString& folder, const wxString& name)
{
    if (name.empty() || name.Contains("/"))
        return {};
    const wxString where = folder.empty() ? GetTempFolder() : folder;
    const std::string path = wxFileName(NormalizePath(where), name).GetFullPath().utf8_string();
    wxString created = CreateExclusive(path);
    if (created.empty() && errno == EEXIST && IsStaleOwnFile(path) && unlink(path.c_str()) == 0)
        created = CreateExclusive(path);
    return created;
}

wxString MakeRecordFileName()
{
    return wxString::Format("qvx-log-%u.", static_cast<unsigned>(getpid())) +
        qvx::ipc::Crc32Text(qvx::ipc::LoginName());
}

wxString CreateRecordFile(const wxString& folder)
{
    const wxString base = MakeRecordFileName();
    wxString path = CreateTempFile(folder, base);
    // The name holds a dot of its own: no extension to keep at the end.
    for (int n = 1; path.empty() && n <= kMaxAlternativeNames; ++n)
        path = CreateTempFile(folder,
                              wxString::FromUTF8(NumberedFileName(base.utf8_string(), "", NameSuffixStyle::Dash, n)));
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
    return text[at++] == '-' && digits(2) && at == text.size();
}

int RemoveStaleRecordFiles(const wxString& folder)
{
    const std::string where = NormalizePath(folder.empty() ? GetTempFolder() : folder).utf8_string();
    DIR* dir = opendir(where.c_str());
    if (dir == nullptr)
        return 0;
    int removed = 0;
    while (const dirent* entry = readdir(dir)) {
        if (!IsRecordFileName(wxString::FromUTF8(entry->d_name)))
            continue;
        const std::string path = where + "/" + entry->d_name;
        if (IsStaleOwnFile(path) && unlink(path.c_str()) == 0)
            ++removed;
    }
    closedir(dir);
    return removed;
}

} // namespace qvx::common
