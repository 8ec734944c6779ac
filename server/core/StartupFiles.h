#pragma once

#include <cstdint>
#include <string>

namespace qvx::server {

// Events the record file may hold: three quarters of the free space, at most
// 4,294,967,295 bytes, at most the memory limit when one is set (> 0), in
// 24-byte events.
std::uint32_t RecordCapacity(std::uint64_t freeBytes, std::int64_t maxUsedMemory);

// Deletes what earlier runs left in the temporary folder: entries named "qvx"
// and 1 to 6 digits (plain removals; a folder of that name stays), and our own
// record files that no live server holds, there and where the record file goes
// (`chosen` as for ChooseRecordFolder). Returns how many entries went.
int CleanTempFolder(const std::string& folder, bool chosen);

struct TempFolderChoice {
    std::string folder;
    // Somebody chose it (-T, TMP, TEMP): a shared one then gets a private
    // folder inside it for the record, and the user is told.
    bool chosen = false;
};

// The temporary folder of a run: the -T folder when it exists, else TMP, then
// TEMP, then "/tmp" (the one nobody chose).
TempFolderChoice ChooseTempFolder(const std::string& option);

} // namespace qvx::server
