#include "libqvxcommon/ipc/StaleSharedObjects.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace qvx::ipc {

namespace {

// Where shm_open keeps its objects on Linux.
constexpr std::string_view kObjectFolder = "/dev/shm/";

using ObjectId = std::pair<dev_t, ino_t>;

bool IsDigits(std::string_view text)
{
    if (text.empty() || text.size() > 10)
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool IsNumber(const char* name)
{
    return IsDigits(name);
}

// The objects of the folder that a process has open: its descriptors whose
// link leads into the folder.
void AddOpenObjects(const std::string& processFolder, std::set<ObjectId>& inUse)
{
    const std::string fdFolder = processFolder + "/fd";
    DIR* fds = opendir(fdFolder.c_str());
    if (fds == nullptr)
        return;
    char target[PATH_MAX];
    while (const dirent* entry = readdir(fds)) {
        if (!IsNumber(entry->d_name))
            continue;
        const std::string link = fdFolder + "/" + entry->d_name;
        const ssize_t length = readlink(link.c_str(), target, sizeof target);
        if (length <= 0 || !StartsWith(std::string_view(target, static_cast<std::size_t>(length)), kObjectFolder))
            continue;
        struct stat info {};
        if (stat(link.c_str(), &info) == 0)
            inUse.emplace(info.st_dev, info.st_ino);
    }
    closedir(fds);
}

// The objects of the folder that a process maps, named or already unlinked.
void AddMappedObjects(const std::string& processFolder, std::set<ObjectId>& inUse)
{
    FILE* maps = std::fopen((processFolder + "/maps").c_str(), "re");
    if (maps == nullptr)
        return;
    char* line = nullptr;
    std::size_t capacity = 0;
    while (getline(&line, &capacity, maps) > 0) {
        unsigned major = 0;
        unsigned minor = 0;
        unsigned long inode = 0;
        int pathAt = 0;
        if (std::sscanf(line, "%*s %*s %*s %x:%x %lu %n", &major, &minor, &inode, &pathAt) < 3 || pathAt <= 0)
            continue;
        if (StartsWith(line + pathAt, kObjectFolder))
            inUse.emplace(makedev(major, minor), static_cast<ino_t>(inode));
    }
    std::free(line);
    std::fclose(maps);
}

// What every live process we may look into holds. Another user's processes
// cannot open our owner-only objects, so those we cannot see hold none.
std::set<ObjectId> ObjectsInUse()
{
    std::set<ObjectId> inUse;
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return inUse;
    while (const dirent* entry = readdir(proc)) {
        if (!IsNumber(entry->d_name))
            continue;
        const std::string folder = std::string("/proc/") + entry->d_name;
        AddOpenObjects(folder, inUse);
        AddMappedObjects(folder, inUse);
    }
    closedir(proc);
    return inUse;
}

struct Candidate {
    std::string name;
    ObjectId id;
};

// Our user's objects of our names, older than the grace.
std::vector<Candidate> OldOwnObjects(std::time_t graceSeconds)
{
    std::vector<Candidate> found;
    const std::string folder(kObjectFolder);
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return found;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = readdir(dir)) {
        if (!IsSharedObjectName(entry->d_name))
            continue;
        struct stat info {};
        if (lstat((folder + entry->d_name).c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() ||
            now - info.st_mtime < graceSeconds)
            continue;
        found.push_back({entry->d_name, {info.st_dev, info.st_ino}});
    }
    closedir(dir);
    return found;
}

} // namespace

bool IsSharedObjectName(const std::string& name)
{
    const std::string_view text(name);
    for (const std::string_view prefix : {"qvx-log-", "qvx-info-", "qvx-sync."})
        if (StartsWith(text, prefix))
            return IsDigits(text.substr(prefix.size()));
    constexpr std::string_view command = "qvx-cmdline.";
    if (!StartsWith(text, command))
        return false;
    const std::string_view rest = text.substr(command.size());
    const std::size_t dash = rest.find('-');
    return dash == std::string_view::npos ? IsDigits(rest)
                                          : IsDigits(rest.substr(0, dash)) && IsDigits(rest.substr(dash + 1));
}

int RemoveStaleSharedObjects(std::time_t graceSeconds)
{
    // The candidates first: a process that opened one before the look into
    // the processes is seen there.
    const std::vector<Candidate> candidates = OldOwnObjects(graceSeconds);
    if (candidates.empty())
        return 0;
    const std::set<ObjectId> inUse = ObjectsInUse();
    int removed = 0;
    for (const Candidate& candidate : candidates) {
        if (inUse.count(candidate.id) != 0)
            continue;
        // Only the object looked at: the name may have a new one by now.
        const std::string path = std::string(kObjectFolder) + candidate.name;
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || ObjectId{info.st_dev, info.st_ino} != candidate.id)
            continue;
        if (shm_unlink(("/" + candidate.name).c_str()) == 0)
            ++removed;
    }
    return removed;
}

} // namespace qvx::ipc
