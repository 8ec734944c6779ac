#pragma once

#include <ctime>
#include <string>

namespace qvx::ipc {

// True for the names our programs give their shared-memory objects:
// "qvx-log-" + digits (a record's count), "qvx-info-" + digits, "qvx-sync." +
// digits and "qvx-cmdline." + digits, optionally "-" + digits. A record file
// ("qvx-log-<pid>.<crc>", which may lie in the same folder) has a dot and is
// not one of them.
bool IsSharedObjectName(const std::string& name);

// An object this young may be between its creation and its first mapping.
inline constexpr std::time_t kStaleGraceSeconds = 10;

// Removes the objects of those names of our own user that no live process has
// open or mapped and that were last changed at least `graceSeconds` ago: what
// a killed program left behind. A program that ends in order removes its own;
// this clears up after one that could not. Returns how many were removed.
int RemoveStaleSharedObjects(std::time_t graceSeconds = kStaleGraceSeconds);

} // namespace qvx::ipc
