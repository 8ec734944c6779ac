/*
 * Settles where a run's record file can go and how large it may be, and clears away what earlier
 * runs left. The removal by name is narrow on purpose, since the folder is shared with other
 * programs.
 */
#include "server/core/StartupFiles.h"

#include "libqvxcommon/files/FilePaths.h"
#include "libqvxcommon/files/RecordFiles.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvx::server {

namespace {

constexpr std::uint64_t kMaxRecordBytes = 4294967295ull;
constexpr std::uint64_t kEventBytes = 24;

// "qvx" and 1 to 6 digits, the whole name.
bool IsLeftoverName(const char* name)
{
    if (std::strncmp(name, "qvx", 3) != 0)
        return false;
    std::size_t digits = 0;
    for (const char* p = name + 3; *p != '\0'; ++p, ++digits)
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            return false;
    // "qvx" alone and "qvx1234567" both fail here, while "qvx12.tmp" has already failed at the
    // dot.
    return digits >= 1 && digits <= 6;
}

} // namespace

std::uint32_t RecordCapacity(std::uint64_t freeBytes, std::int64_t maxUsedMemory)
{
    // Dividing before multiplying keeps the product within 64 bits. 1000 free bytes give 750,
    // which is 31 events; below 32 free bytes the result is 0, which SharedRecord refuses.
    std::uint64_t bytes = (freeBytes >> 2) * 3;
    if (bytes > kMaxRecordBytes)
        bytes = kMaxRecordBytes;
    // A limit of 0 means none; without the first test it would cut the capacity to 0.
    if (maxUsedMemory > 0 && bytes >= static_cast<std::uint64_t>(maxUsedMemory))
        bytes = static_cast<std::uint64_t>(maxUsedMemory);
    return static_cast<std::uint32_t>(bytes / kEventBytes);
}

int CleanTempFolder(const std::string& folder, bool chosen)
{
    int removed = 0;
    // A folder that cannot be opened counts as 0 removals, and the record files are still looked
    // for.
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (IsLeftoverName(entry->d_name) && unlink((folder + "/" + entry->d_name).c_str()) == 0)
                ++removed;
        }
        closedir(dir);
    }
    return removed + common::RemoveStaleRecordFiles(wxString::FromUTF8(folder), chosen);
}

TempFolderChoice ChooseTempFolder(const std::string& option)
{
    struct stat info {};
    if (!option.empty() && stat(option.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return {option, true};
    // A variable that is set but empty counts as not chosen.
    auto named = [](const char* variable) {
        const char* value = std::getenv(variable);
        return value != nullptr && *value != '\0';
    };
    return {common::GetTempFolder().utf8_string(), named("TMP") || named("TEMP")};
}

} // namespace qvx::server
