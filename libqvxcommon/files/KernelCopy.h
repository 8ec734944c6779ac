#pragma once

#include <cstdint>

namespace qvx::common {

// How a copy went.
struct KernelCopyResult {
    std::uint64_t bytes = 0; // copied from the start on
    int error = 0; // errno of the step that failed; 0 when all was copied
    bool byKernel = false; // the kernel's copy did (at least part of) it
};

// Copies `bytes` from `in` at `inOffset` to `out` at `outOffset` in the
// kernel (copy_file_range: no pass through this process, and a clone of the
// blocks where the file system can). A file system that refuses it (another
// one for each end, one that does not offer it) gets plain reads and writes
// instead. Neither descriptor's position moves. Stops early at the end of
// `in` (error 0, fewer bytes) or on a failure (a full disk: ENOSPC).
KernelCopyResult CopyFileBytes(int in, std::uint64_t inOffset, int out, std::uint64_t outOffset,
                               std::uint64_t bytes);

} // namespace qvx::common
