#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace qvx::ipc {

// Page take-in hints of newer kernels (5.14), named here for older headers.
#ifdef MADV_POPULATE_READ
inline constexpr int kPopulateRead = MADV_POPULATE_READ;
inline constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
inline constexpr int kPopulateRead = 22;
inline constexpr int kPopulateWrite = 23;
#endif

inline std::uint64_t PageBytes()
{
    static const std::uint64_t bytes = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    return bytes;
}

} // namespace qvx::ipc
