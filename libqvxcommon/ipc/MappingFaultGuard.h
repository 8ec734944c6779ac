#pragma once

#include <atomic>
#include <cstddef>

namespace qvx::ipc {

// Keeps a file that shrinks under its mappings from killing the process. A
// bus error inside a guarded mapping puts zero pages where the file's pages
// went and marks the mapping as faulted; its owner sees the mark, finds the
// file shorter and ends its record. Bus errors elsewhere go on to the
// handler that was there before (by default: the process ends).
class MappingFaultGuard {
public:
    // Guards [start, start + bytes); the slot to give back, -1 when every slot
    // is taken (the mapping then goes unguarded).
    static int Guard(void* start, std::size_t bytes);
    // Before the mapping goes: the slot is free again.
    static void Release(int slot);
    // A bus error hit the slot's mapping since it was guarded.
    static bool Faulted(int slot);
    // The same as a flag to load on a hot path (a valid slot only).
    static const std::atomic<bool>& Mark(int slot);
};

} // namespace qvx::ipc
